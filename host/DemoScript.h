#pragma once

namespace host {

// The demo script, built into the program so that it plays from anywhere.
const char* demoScript();

}  // namespace host
