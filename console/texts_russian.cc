#include <array>

#include "console/code_page_866_literal.h"
#include "console/edition_texts.h"

namespace zepra {
namespace {

constexpr std::string_view kBorder = "                 =======================================";

constexpr std::array kBanner{
    BannerLineText{kBorder, 130},
    BannerLineText{cp866Text<"                 =   РАСЧЕТ   КАТУШЕК   ИНДУКТИВНОСТИ  =">(), 140},
    BannerLineText{cp866Text<"                 =     без ферромагнитного сердечника  =">(), 145},
    BannerLineText{cp866Text<"                 =     ручная работа фирмы  K.T.R.W.   =">(), 150},
    BannerLineText{kBorder, 160},
};

constexpr std::array kReport{
    ReportLineText{ReportItem::OverallDiameter, cp866Text<"Внешний диаметр катушки.......">(),
                   cp866Text<"мм">(), 815},
    ReportLineText{ReportItem::WindingLength, cp866Text<"Высота катушки ...............">(),
                   cp866Text<"мм">(), 840},
    ReportLineText{ReportItem::WireLength, cp866Text<"Длина провода.................">(),
                   cp866Text<"м">(), 850},
    ReportLineText{ReportItem::LayerCount, cp866Text<"Число слоев...................">(),
                   std::nullopt, 860},
    ReportLineText{ReportItem::TurnCount, cp866Text<"Число витков..................">(),
                   std::nullopt, 870},
    ReportLineText{ReportItem::TurnsPerLayer, cp866Text<"Число витков в слое...........">(),
                   std::nullopt, 880},
    ReportLineText{ReportItem::ActualInductance, cp866Text<"Действительная индуктивность..">(),
                   cp866Text<"миллигенри">(), 890},
    ReportLineText{ReportItem::DcResistance, cp866Text<"Сопротивление.................">(),
                   cp866Text<"Ом">(), 900},
};

constexpr EditionTexts kRussian{
    .edition = Edition::Russian,
    .bannerLines = kBanner,
    .inductancePrompt = cp866Text<"Требуемая величина индуктивности в миллигенри (мГ)">(),
    .wireDiameterPrompt = cp866Text<"Диаметр провода в мм">(),
    .formDiameterPrompt = cp866Text<"Диаметр оправки в мм">(),
    .progressWord = cp866Text<"Минуточку....">(),
    .progressDot = ".",
    .turnLimitMessage = "ERROR - turns count larger than 10000",
    .reportLines = kReport,
};

}  // namespace

const EditionTexts& russianTexts() { return kRussian; }

}  // namespace zepra
