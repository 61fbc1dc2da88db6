#pragma once

#include <string>
#include <vector>

// A CSV document with a header row: cells found by column name, quoting remembered.
class CsvTable final {
public:
    struct Cell {
        std::string text;
        bool quoted = false;
    };

    // False with a message for an unterminated quote or a row whose cell count differs from the header's.
    bool parse(const std::string& text, std::string& error);

    const std::vector<std::string>& header() const { return _header; }
    size_t rowCount() const { return _rows.size(); }
    int column(const std::string& name) const;
    // The cell of a named column; an empty cell when the column does not exist.
    const Cell& cell(size_t row, const std::string& name) const;

private:
    std::vector<std::string> _header;
    std::vector<std::vector<Cell>> _rows;
};
