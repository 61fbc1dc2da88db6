#include "TraceFile.h"

#include "base/Trace.h"

namespace host {

TraceFile::~TraceFile() {
    close();
}

bool TraceFile::open(const std::string& path) {
    close();
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) return false;
    std::setvbuf(_file, nullptr, _IOFBF, 1 << 16);
    std::FILE* f = _file;
    eng::Trace::setSink([f](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
        // Out at once: a run that crashes or is killed leaves every line it wrote to be read.
        std::fflush(f);
    });
    return true;
}

void TraceFile::close() {
    if (!_file) return;
    eng::Trace::setSink(nullptr);
    std::fclose(_file);
    _file = nullptr;
}

}  // namespace host
