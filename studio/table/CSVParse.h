#pragma once

#include <string>
#include <vector>

namespace studio {

// A comma table with a header row; columns are found by name. Quoted cells may hold commas
// and doubled quotes. A short row reads as empty cells.
class CSVParse {
public:
    bool openFile(const std::string& file);
    bool parseText(const std::string& text);

    // Data rows, not counting the header.
    size_t getRows() const { return _rows.size(); }
    size_t getCols() const { return _header.size(); }
    const std::vector<std::string>& getHeader() const { return _header; }
    // -1 when no column has that name.
    int findColsByName(const std::string& name) const;
    // "" outside the table.
    const std::string& getData(size_t row, size_t col) const;
    const std::string& getData(size_t row, const std::string& colName) const;

private:
    std::vector<std::string> _header;
    std::vector<std::vector<std::string>> _rows;
};

}  // namespace studio
