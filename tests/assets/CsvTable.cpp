/*
 * Turns CSV text into rows whose cells are looked up by column name. parse has to succeed first:
 * it walks the characters once, splits them into lines of cells, then takes the first line as the
 * header and requires each later one to be as long. That equal width is what lets cell use a
 * column index on a row without a further check.
 */
#include "CsvTable.h"

bool CsvTable::parse(const std::string& text, std::string& error) {
    std::vector<std::vector<Cell>> lines;
    std::vector<Cell> line;
    Cell cell;
    bool inQuotes = false, cellStarted = false;
    size_t lineNo = 1;
    auto endCell = [&] {
        line.push_back(cell);
        cell = {};
        cellStarted = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            // A doubled quote inside quotes is one literal quote: "a""b" gives a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell.text += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                if (c == '\n') ++lineNo;
                cell.text += c;
            }
        } else if (c == '"' && !cellStarted) {
            inQuotes = cell.quoted = cellStarted = true;
        } else if (c == ',') {
            endCell();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endCell();
            lines.push_back(std::move(line));
            // A moved-from vector has no promised content, so it is reset before the next line.
            line = {};
            ++lineNo;
        } else {
            cell.text += c;
            cellStarted = true;
        }
    }
    if (inQuotes) {
        error = "unterminated quote at line " + std::to_string(lineNo);
        return false;
    }
    // A last line without a newline still counts, and "a," ends in an empty second cell. After a
    // final newline nothing is pending.
    if (cellStarted || !line.empty()) {
        endCell();
        lines.push_back(std::move(line));
    }
    if (lines.empty()) {
        error = "no header row";
        return false;
    }
    _header.clear();
    for (const auto& h : lines.front()) _header.push_back(h.text);
    _rows.assign(lines.begin() + 1, lines.end());
    for (size_t r = 0; r < _rows.size(); ++r) {
        if (_rows[r].size() != _header.size()) {
            // Counts data rows from 1 below the header, not lines of the file.
            error = "row " + std::to_string(r + 1) + " has " + std::to_string(_rows[r].size()) +
                    " cells, the header " + std::to_string(_header.size());
            return false;
        }
    }
    return true;
}

int CsvTable::column(const std::string& name) const {
    for (size_t i = 0; i < _header.size(); ++i) {
        if (_header[i] == name) return static_cast<int>(i);
    }
    return -1;
}

const CsvTable::Cell& CsvTable::cell(size_t row, const std::string& name) const {
    // Static, so the reference returned for a miss stays valid.
    static const Cell empty;
    const int c = column(name);
    if (c < 0 || row >= _rows.size()) return empty;
    return _rows[row][static_cast<size_t>(c)];
}
