#include <array>

#include "console/edition_texts.h"

namespace zepra {
namespace {

constexpr std::string_view kBorder = "                 =======================================";

constexpr std::array kBanner{
    BannerLineText{kBorder, 130},
    BannerLineText{"                 =     Z E P R A   K U L V A N T E     =", 140},
    BannerLineText{"                 =              K.T.R.W.               =", 150},
    BannerLineText{kBorder, 160},
};

constexpr std::array kReport{
    ReportLineText{ReportItem::OverallDiameter, "Overall coil diameter ......", "mm", 815},
    ReportLineText{ReportItem::MeanDiameter, "Average coil diameter ......", "mm", 820},
    ReportLineText{ReportItem::WindingDepth, "Depth of coil  .............", "mm", 830},
    ReportLineText{ReportItem::WindingLength, "length of coil .............", "mm", 840},
    ReportLineText{ReportItem::WireLength, "length of wire (approx).....", "m", 850},
    ReportLineText{ReportItem::LayerCount, "Number of layers............", std::nullopt, 860},
    ReportLineText{ReportItem::TurnCount, "Number of turns.............", std::nullopt, 870},
    ReportLineText{ReportItem::TurnsPerLayer, "Number of turns per layer...", std::nullopt, 880},
    ReportLineText{ReportItem::ActualInductance, "Actual inductance ..........", "millihenries", 890},
    ReportLineText{ReportItem::DcResistance, "Coil DC resistance..........", "Ohms", 900},
};

constexpr EditionTexts kEnglish{
    .edition = Edition::English,
    .bannerLines = kBanner,
    .inductancePrompt = "Inductance in millihenries (mH)",
    .wireDiameterPrompt = "Diameter of wire in mm",
    .formDiameterPrompt = "Diameter of coil form in mm",
    .progressWord = "calculating",
    .progressDot = ".",
    .turnLimitMessage = "ERROR - turns count larger than 10000",
    .reportLines = kReport,
};

}  // namespace

const EditionTexts& englishTexts() { return kEnglish; }

}  // namespace zepra
