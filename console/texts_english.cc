/*
 * Supplies the English wording of the console: banner, prompts, progress text and report labels.
 * Two constant tables feed one EditionTexts record, which englishTexts() hands out by reference.
 * Rows are tied to the program by their line constants and, in the report, by a ReportItem, so
 * wording can change without touching those keys.
 */
#include <array>

#include "console/edition_texts.h"

namespace zepra {
namespace {

// Both text rows put 37 characters between their = signs after a 17-space indent; a reworded row
// must keep that or the right edge shifts.
constexpr std::array kBanner{
    BannerLineText{kBannerBorder, line::kBannerTop},
    BannerLineText{"                 =     Z E P R A   K U L V A N T E     =", line::kBannerTitle},
    BannerLineText{"                 =              K.T.R.W.               =", line::kBannerMaker},
    BannerLineText{kBannerBorder, line::kBannerBottom},
};

// Dots pad each label to 28 characters: "Number of turns" has 15 and takes 13. Plain counts have
// no unit, hence std::nullopt.
constexpr std::array kReport{
    ReportLineText{ReportItem::OverallDiameter, "Overall coil diameter ......", "mm",
                   line::kReportOverallDiameter},
    ReportLineText{ReportItem::MeanDiameter, "Average coil diameter ......", "mm",
                   line::kReportMeanDiameter},
    ReportLineText{ReportItem::WindingDepth, "Depth of coil  .............", "mm",
                   line::kReportWindingDepth},
    ReportLineText{ReportItem::WindingLength, "length of coil .............", "mm",
                   line::kReportWindingLength},
    ReportLineText{ReportItem::WireLength, "length of wire (approx).....", "m",
                   line::kReportWireLength},
    ReportLineText{ReportItem::LayerCount, "Number of layers............", std::nullopt,
                   line::kReportLayerCount},
    ReportLineText{ReportItem::TurnCount, "Number of turns.............", std::nullopt,
                   line::kReportTurnCount},
    ReportLineText{ReportItem::TurnsPerLayer, "Number of turns per layer...", std::nullopt,
                   line::kReportTurnsPerLayer},
    ReportLineText{ReportItem::ActualInductance, "Actual inductance ..........", "millihenries",
                   line::kReportActualInductance},
    ReportLineText{ReportItem::DcResistance, "Coil DC resistance..........", "Ohms",
                   line::kReportDcResistance},
};

constexpr EditionTexts kEnglish{
    .programName = "zepra",
    .codePage = CodePage::cp437,
    .usageNote = "",
    .bannerLines = kBanner,
    .inductancePrompt = "Inductance in millihenries (mH)",
    .wireDiameterPrompt = "Diameter of wire in mm",
    .formDiameterPrompt = "Diameter of coil form in mm",
    .progressWord = "calculating",
    .progressDot = ".",
    .turnLimitMessage = kTurnLimitMessage,
    .reportLines = kReport,
};

}  // namespace

// The record has static storage, so the reference stays valid after the call.
const EditionTexts& englishTexts() { return kEnglish; }

}  // namespace zepra
