// The start-up patch of the game's file table fifa.fat: a pure function over the bytes, and the
// file step that backs the table up once and writes it back only when a byte changed.
#pragma once

#include "gameformats/result.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lw {

namespace filetable {
constexpr std::size_t firstRecord = 51020;
constexpr std::size_t recordSize = 20;
constexpr std::size_t maxRecords = 50001;
} // namespace filetable

// In the 20-byte records from 51020 (at most 50001), every record beginning 50 57 01 gets
// 60 57 05. Gives the number of records changed.
std::size_t patchFileTable(std::vector<std::uint8_t>& table);

enum class FileTableResult { Missing, Unchanged, Patched };

// The start-up step on `programFolder`: nothing is created when fifa.fat is missing; the backup
// cmn\fifa.fat.bak is made only when none exists; the table is written back (temporary file,
// then rename) only when a byte changed. Another program's change of the table ends before the
// table is read (a failure when it goes on past `wait`). A failure gives the reason.
[[nodiscard]] Result<FileTableResult, QString> patchGameFileTable(const QString& programFolder,
                                                                  std::chrono::milliseconds wait);

} // namespace lw
