#pragma once

#include <cstdio>
#include <string>

namespace host {

// Routes the engine's trace into a file, one JSON line each, for the lifetime of this object.
// Every line is on disk once written, so a crash loses none.
class TraceFile final {
public:
    TraceFile() = default;
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Creates (truncates) the file and installs the sink; false when it cannot be written.
    bool open(const std::string& path);
    // Removes the sink and closes the file.
    void close();
    bool isOpen() const { return _file != nullptr; }

private:
    std::FILE* _file = nullptr;
};

}  // namespace host
