// A whole file mapped for reading: its bytes come straight from the page cache, without the copy
// and the page fault for every 4 KiB that reading it into memory would cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kittools {

class MappedFile {
public:
    // A ToolError naming the file when it cannot be opened or mapped.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kittools
