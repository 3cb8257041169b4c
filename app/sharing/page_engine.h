// The sharing window's page view runs Chromium, whose sandbox will not start for root.
#pragma once

namespace lw {

// Run before the QApplication: under root the page view starts without its sandbox (the only
// way it starts there); for any other user nothing changes.
void preparePageEngine();

} // namespace lw
