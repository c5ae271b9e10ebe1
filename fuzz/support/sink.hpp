#pragma once
// A diagnostics sink that takes every event and span at every level, so the
// fuzz targets also make all the texts that diagnostics carry.

namespace pelk::fuzz {

// Installs the sink for the rest of the process.
void install_sink_for_everything();

}  // namespace pelk::fuzz
