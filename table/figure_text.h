#pragma once
// A figure's text in a table: the report's figure, or the shortest text that
// reads back to the same single.

#include <string>

namespace zepra::table {

enum class FigureStyle : unsigned char { report, shortest };

// The report's figure (formatSingle) as scripts and spreadsheets read it:
// without the sign's blank, with a zero before a leading point ("0.5",
// "-0.5"), scientific notation as the report writes it ("9.962286E-02").
std::string reportFigureText(float value);

// The shortest decimal text that the dialogue's answer grammar (and strtof)
// reads back to exactly `value`: "0.1", "1e+20", "3.4028235e+38". Finite
// values only.
std::string shortestFigureText(float value);

std::string figureText(float value, FigureStyle style);

}  // namespace zepra::table
