// A whole file mapped for reading: its bytes come straight from the page cache, without the copy
// and the page fault for every 4 KiB that reading it into memory would cost.
#pragma once

#include "gameformats/result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kittools {

class MappedFile {
public:
    // The file's map, or a reason naming the file when it cannot be opened or mapped.
    [[nodiscard]] static lw::Result<MappedFile> map(const std::string& path);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile& operator=(MappedFile&&) = delete;

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    MappedFile() = default;

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kittools
