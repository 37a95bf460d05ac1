/*
 * Supplies the Russian wording of the console, in the same record shape as the English edition.
 * Cyrillic text goes through cp866Text while the constant tables are built, so the finished bytes
 * are already in code page 866 and the record names that page in codePage. russianTexts() returns
 * a reference to the one static record.
 */
#include <array>

#include "console/code_page_866_literal.h"
#include "console/edition_texts.h"

namespace zepra {
namespace {

// Code page 866 has one byte per Cyrillic letter, so the 37 characters between the = signs are
// also 37 bytes, as in the English frame.
constexpr std::array kBanner{
    BannerLineText{kBannerBorder, line::kBannerTop},
    BannerLineText{cp866Text<"                 =   РАСЧЕТ   КАТУШЕК   ИНДУКТИВНОСТИ  =">(),
                   line::kBannerTitle},
    BannerLineText{cp866Text<"                 =     без ферромагнитного сердечника  =">(),
                   line::kBannerSubtitle},
    BannerLineText{cp866Text<"                 =     ручная работа фирмы  K.T.R.W.   =">(),
                   line::kBannerMaker},
    BannerLineText{kBannerBorder, line::kBannerBottom},
};

// MeanDiameter and WindingDepth have no row in this edition. Labels are 30 characters long: "Число
// слоев" has 11 and takes 19 dots.
constexpr std::array kReport{
    ReportLineText{ReportItem::OverallDiameter, cp866Text<"Внешний диаметр катушки.......">(),
                   cp866Text<"мм">(), line::kReportOverallDiameter},
    ReportLineText{ReportItem::WindingLength, cp866Text<"Высота катушки ...............">(),
                   cp866Text<"мм">(), line::kReportWindingLength},
    ReportLineText{ReportItem::WireLength, cp866Text<"Длина провода.................">(),
                   cp866Text<"м">(), line::kReportWireLength},
    ReportLineText{ReportItem::LayerCount, cp866Text<"Число слоев...................">(),
                   std::nullopt, line::kReportLayerCount},
    ReportLineText{ReportItem::TurnCount, cp866Text<"Число витков..................">(),
                   std::nullopt, line::kReportTurnCount},
    ReportLineText{ReportItem::TurnsPerLayer, cp866Text<"Число витков в слое...........">(),
                   std::nullopt, line::kReportTurnsPerLayer},
    ReportLineText{ReportItem::ActualInductance, cp866Text<"Действительная индуктивность..">(),
                   cp866Text<"миллигенри">(), line::kReportActualInductance},
    ReportLineText{ReportItem::DcResistance, cp866Text<"Сопротивление.................">(),
                   cp866Text<"Ом">(), line::kReportDcResistance},
};

// The literals written here without cp866Text are pure ASCII, which code page 866 encodes
// identically; a Cyrillic one needs the wrapper. Fields must stay in the order EditionTexts
// declares them.
constexpr EditionTexts kRussian{
    .programName = "zepra-ru",
    .codePage = CodePage::cp866,
    .usageNote = "This is the Russian edition; its texts are in code page 866.\n",
    .bannerLines = kBanner,
    .inductancePrompt = cp866Text<"Требуемая величина индуктивности в миллигенри (мГ)">(),
    .wireDiameterPrompt = cp866Text<"Диаметр провода в мм">(),
    .formDiameterPrompt = cp866Text<"Диаметр оправки в мм">(),
    .progressWord = cp866Text<"Минуточку....">(),
    .progressDot = ".",
    .turnLimitMessage = kTurnLimitMessage,
    .reportLines = kReport,
};

}  // namespace

const EditionTexts& russianTexts() { return kRussian; }

}  // namespace zepra
