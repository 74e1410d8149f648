// Fuzz target for the icon family decoder (see fuzz_image_decoder.h for what it checks).
#include "tests/fuzz/fuzz_image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return LFuzzImageDecoder(&LDecodeIcns, data, size);
}
