// libxxhash's static archive has no run-time dispatch (AVX2, AVX-512), which
// the installer core calls; the static launcher hashes with the archive's
// own code instead, which is SSE2 and fast enough for one check of its package.

#include <xxhash.h>

extern "C" XXH_errorcode XXH3_128bits_update_dispatch(XXH3_state_t* state, const void* input, size_t length) {
    return XXH3_128bits_update(state, input, length);
}
