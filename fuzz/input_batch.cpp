// The server's reading of an input batch. Besides memory safety: a batch
// whose count is within what a reader takes re-encodes to the bytes it was
// read from.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "protocol/input_batch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<ilvo::InputBatch> batch = ilvo::decode_client_input(ilvo::Bytes(data, size));
    if (!batch) return 0;
    if (batch->commands.size() > ilvo::INPUT_BATCH_READ_COMMANDS) __builtin_trap();
    if (data[8] > ilvo::INPUT_BATCH_READ_COMMANDS) return 0;
    const ilvo::Message encoded = ilvo::encode_client_input(batch->acked_tick, batch->newest_sequence, batch->commands);
    if (encoded.size() > size || std::memcmp(encoded.data(), data, encoded.size()) != 0) __builtin_trap();
    return 0;
}
