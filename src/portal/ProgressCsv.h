#pragma once
// A child's progress as CSV, one row per experiment and one per app for all its experiments,
// for a spreadsheet. Cells that a spreadsheet would run as a formula are kept as text.

#include <string>

#include "family/FamilyRecords.h"

namespace arbook::portal {

class ProgressCsv {
public:
    static std::string Write(const std::string& nickname, const ChildProgress& progress);
    // One cell: quoted when it holds a comma, a quote or a line break; a leading = + - @ or tab
    // gets an apostrophe so that it reads as text.
    static std::string Cell(const std::string& text);
    // A download name from the nickname: letters, digits, '-' and '_' only.
    static std::string FileName(const std::string& nickname);
};

}  // namespace arbook::portal
