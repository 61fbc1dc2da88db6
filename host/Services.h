#pragma once

#include "DataFolder.h"
#include "HostOptions.h"

namespace host {

// The engine services of one run, headless or in the window: asset lookup, the data folder, the
// store, the audio backend. tearDownServices takes the bridge down; the process's reset does the rest.
void setUpServices(const HostOptions& options, const DataFolder& data);
void tearDownServices();

}  // namespace host
