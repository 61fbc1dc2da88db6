#include "table/CSVParse.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace studio {

namespace {
// Misses are answered by reference, so the empty string has to outlive the call.
const std::string kEmpty;

// Splits one record; `pos` moves past its line end. Quoted cells may span lines.
std::vector<std::string> readRecord(const std::string& text, size_t& pos) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    while (pos < text.size()) {
        char c = text[pos++];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one: "a""b" reads as a"b. A single
                // quote ends the quoted stretch.
                if (pos < text.size() && text[pos] == '"') {
                    cell += '"';
                    ++pos;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one line end; a lone CR or a lone LF ends the record too.
            if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
            break;
        } else {
            cell += c;
        }
    }
    // The last cell has no comma after it and is added here. So "a,b," gives three cells, and an
    // empty line gives one empty cell.
    cells.push_back(cell);
    return cells;
}

bool blank(const std::vector<std::string>& r) {
    for (auto& c : r)
        if (!c.empty()) return false;
    return true;
}
}  // namespace

bool CSVParse::openFile(const std::string& file) {
    auto* fu = eng::FileUtils::getInstance();
    if (fu->fullPathForFilename(file).empty()) {
        eng::log("CSVParse: table \"%s\" not found", file.c_str());
        _header.clear();
        _rows.clear();
        return false;
    }
    return parseText(fu->getStringFromFile(file));
}

bool CSVParse::parseText(const std::string& text) {
    _header.clear();
    _rows.clear();
    size_t pos = 0;
    // A byte-order mark would otherwise stick to the first column name.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < text.size()) {
        auto record = readRecord(text, pos);
        if (blank(record)) continue;
        if (_header.empty())
            _header = std::move(record);
        else
            _rows.push_back(std::move(record));
    }
    if (_header.empty()) {
        eng::log("CSVParse: the table has no header row");
        return false;
    }
    return true;
}

int CSVParse::findColsByName(const std::string& name) const {
    for (size_t i = 0; i < _header.size(); ++i)
        if (_header[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& CSVParse::getData(size_t row, size_t col) const {
    // The column is checked against this row's own length, since rows are not padded to the
    // header's width.
    if (row >= _rows.size() || col >= _rows[row].size()) return kEmpty;
    return _rows[row][col];
}

const std::string& CSVParse::getData(size_t row, const std::string& colName) const {
    int col = findColsByName(colName);
    return col < 0 ? kEmpty : getData(row, static_cast<size_t>(col));
}

}  // namespace studio
