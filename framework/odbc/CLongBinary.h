#pragma once
// A long value (text or bytes) held in a heap block with its length. The block
// may be larger than the data (a text's terminating zero, for instance).

#include <cstdint>
#include <memory>

namespace kestrel {

class CLongBinary {
public:
    std::unique_ptr<unsigned char[]> m_hData;  // the block, or none
    std::uint32_t m_dwDataLength = 0;          // data bytes in the block
};

}  // namespace kestrel
