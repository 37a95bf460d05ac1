#pragma once
// The numbered steps of the run: the line number a failure report names
// for the step that was running when the program stopped.

#include <cstdint>

namespace zepra {

using StepLine = std::uint16_t;

// Line numbers of every step: the dialogue's, the texts' and the searches'.
namespace line {
// The dialogue.
inline constexpr StepLine kClear = 110;
inline constexpr StepLine kConductivity = 120;
inline constexpr StepLine kBannerTop = 130;
inline constexpr StepLine kBannerTitle = 140;
inline constexpr StepLine kBannerSubtitle = 145;  // the Russian edition's only
inline constexpr StepLine kBannerMaker = 150;
inline constexpr StepLine kBannerBottom = 160;
inline constexpr StepLine kAskInductance = 210;
inline constexpr StepLine kConvertInductance = 215;
inline constexpr StepLine kAskWireDiameter = 220;
inline constexpr StepLine kConvertWireDiameter = 225;
inline constexpr StepLine kAskFormDiameter = 230;
inline constexpr StepLine kConvertFormDiameter = 235;
inline constexpr StepLine kProgressWord = 250;
// The layer search and the finishing computation.
inline constexpr StepLine kLayerCountSet = 260;
inline constexpr StepLine kMeanDiameter = 500;  // head of the layer loop
inline constexpr StepLine kProgressDot = 505;
inline constexpr StepLine kTurnSearchCall = 510;
inline constexpr StepLine kTurnLimitTest = 520;
inline constexpr StepLine kWindingLengthTest = 530;
inline constexpr StepLine kTurnCountTest = 540;  // the dialogue's turn-limit message
inline constexpr StepLine kFinishTurns = 550;
inline constexpr StepLine kFinishWireLength = 560;
inline constexpr StepLine kFinishCrossSection = 580;
inline constexpr StepLine kFinishResistance = 590;
// The report.
inline constexpr StepLine kReportSpacing = 810;
inline constexpr StepLine kReportOverallDiameter = 815;
inline constexpr StepLine kReportMeanDiameter = 820;
inline constexpr StepLine kReportWindingDepth = 830;
inline constexpr StepLine kReportWindingLength = 840;
inline constexpr StepLine kReportWireLength = 850;
inline constexpr StepLine kReportLayerCount = 860;
inline constexpr StepLine kReportTurnCount = 870;
inline constexpr StepLine kReportTurnsPerLayer = 880;
inline constexpr StepLine kReportActualInductance = 890;
inline constexpr StepLine kReportDcResistance = 900;
inline constexpr StepLine kEnd = 999;
// The turn search.
inline constexpr StepLine kTurnBounds = 2010;
inline constexpr StepLine kTurnMidpoint = 2060;  // head of the turn loop
inline constexpr StepLine kTurnWindingLength = 2070;
inline constexpr StepLine kTurnInductance = 2080;
inline constexpr StepLine kTurnRoundedBounds = 2090;
inline constexpr StepLine kTurnLowLimit = 2100;
inline constexpr StepLine kTurnBelowTarget = 2110;
inline constexpr StepLine kTurnAboveTarget = 2120;
inline constexpr StepLine kTurnReturn = 3000;
}  // namespace line

}  // namespace zepra
