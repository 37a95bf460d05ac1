/*
 * Pins the wording and layout of the console texts in the English and Russian editions, so that a
 * change of column, unit or encoding shows up as a failed comparison. The layout and character
 * checks loop over both editions through pointers to the shared text tables, while the Russian
 * ones compare raw code page bytes, independent of this source file's own encoding. The tests
 * share no state and can run in any order.
 */
#include "console/edition_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zepra {
namespace {

// Taking unsigned char lets values above 0x7F stand in the braces without a narrowing conversion
// to char.
std::string bytes(std::initializer_list<unsigned char> list) {
  return std::string(list.begin(), list.end());
}

TEST(EditionTexts, BannerLinesAreBoxesOf56Characters) {
  for (const EditionTexts* texts : {&englishTexts(), &russianTexts()}) {
    const auto& banner = texts->bannerLines;
    for (const BannerLineText& line : banner) {
      // An assertion, because the fixed indexes below reach up to 55. The width is 17 blanks plus
      // a box of 39 characters, 17 + 39 = 56.
      ASSERT_EQ(line.text.size(), 56U);
      EXPECT_EQ(line.text.substr(0, 17), std::string(17, ' '));
      EXPECT_EQ(line.text[17], '=');
      EXPECT_EQ(line.text[55], '=');
    }
    EXPECT_EQ(banner.front().text, std::string(17, ' ') + std::string(39, '='));
    EXPECT_EQ(banner.back().text, banner.front().text);
  }
}

TEST(EditionTexts, LabelsEndAtTheEditionsFigureColumn) {
  for (const ReportLineText& row : englishTexts().reportLines) EXPECT_EQ(row.label.size(), 28U);
  for (const ReportLineText& row : russianTexts().reportLines) EXPECT_EQ(row.label.size(), 30U);
}

TEST(EditionTexts, RussianTextsAreCodePage866Bytes) {
  const EditionTexts& ru = russianTexts();
  EXPECT_EQ(ru.progressWord, bytes({0x8C, 0xA8, 0xAD, 0xE3, 0xE2, 0xAE, 0xE7, 0xAA, 0xE3, 0x2E,
                                    0x2E, 0x2E, 0x2E}));
  EXPECT_EQ(ru.inductancePrompt.size(), 50U);
  EXPECT_EQ(ru.inductancePrompt.substr(46), bytes({0x28, 0xAC, 0x83, 0x29}));
  EXPECT_EQ(ru.bannerLines[1].text.substr(21, 6), bytes({0x90, 0x80, 0x91, 0x97, 0x85, 0x92}));
  EXPECT_EQ(ru.wireDiameterPrompt.size(), 20U);
  EXPECT_EQ(ru.formDiameterPrompt.size(), 20U);
  EXPECT_EQ(*ru.reportLines[0].unit, bytes({0xAC, 0xAC}));
  EXPECT_EQ(*ru.reportLines[2].unit, bytes({0xAC}));
  EXPECT_EQ(*ru.reportLines[7].unit, bytes({0x8E, 0xAC}));
  EXPECT_EQ(ru.turnLimitMessage, englishTexts().turnLimitMessage);
}

TEST(EditionTexts, RussianReportLeavesOutTheMeanDiameterAndTheDepth) {
  const EditionTexts& ru = russianTexts();
  ASSERT_EQ(ru.reportLines.size(), 8U);
  EXPECT_EQ(ru.reportLines[1].item, ReportItem::WindingLength);
  EXPECT_EQ(ru.reportLines[1].line, 840);
  for (const ReportLineText& row : ru.reportLines) {
    EXPECT_NE(row.item, ReportItem::MeanDiameter);
    EXPECT_NE(row.item, ReportItem::WindingDepth);
  }
}

TEST(EditionTexts, NoTextHoldsAControlCharacter) {
  for (const EditionTexts* texts : {&englishTexts(), &russianTexts()}) {
    std::string all;
    for (const BannerLineText& line : texts->bannerLines) all += line.text;
    // A row without a unit adds nothing, since its empty optional becomes an empty string.
    for (const ReportLineText& row : texts->reportLines) all += std::string(row.label) + std::string(row.unit.value_or(""));
    all += texts->inductancePrompt;
    all += texts->wireDiameterPrompt;
    all += texts->formDiameterPrompt;
    all += texts->progressWord;
    // Where char is signed, code page bytes from 0x80 up would compare as negative numbers, so the
    // cast comes first.
    for (const char c : all) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  }
}

}  // namespace
}  // namespace zepra
