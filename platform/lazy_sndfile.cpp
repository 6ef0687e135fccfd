// libsndfile, opened when the first sound is decoded (platform/lazy_library.h).

#include <sndfile.h>

#include "platform/lazy_library.h"

// Defines libsndfile's functions under their own names, so code written against sndfile.h links to
// these forwarders. Before main, each one records its name in the single object behind
// sndfile_library(), which must therefore be declared above them. The first forwarded call opens
// the library through require() and looks up all the recorded names: if just sf_writef_float is
// absent, sf_open fails too and the program aborts. Each forwarder then keeps its resolved
// address, so later calls skip the lock and lookup.
LUMISA_LAZY_LIBRARY(sndfile_library, LUMISA_SONAME_SNDFILE)

LUMISA_LAZY_FUNCTION(sndfile_library, SNDFILE*, sf_open,
                     (const char* path, int mode, SF_INFO* info), (path, mode, info))
LUMISA_LAZY_FUNCTION(sndfile_library, SNDFILE*, sf_open_virtual,
                     (SF_VIRTUAL_IO * io, int mode, SF_INFO* info, void* user),
                     (io, mode, info, user))
LUMISA_LAZY_FUNCTION(sndfile_library, int, sf_close, (SNDFILE * file), (file))
LUMISA_LAZY_FUNCTION(sndfile_library, int, sf_error, (SNDFILE * file), (file))
LUMISA_LAZY_FUNCTION(sndfile_library, const char*, sf_strerror, (SNDFILE * file), (file))
LUMISA_LAZY_FUNCTION(sndfile_library, int, sf_command,
                     (SNDFILE * file, int command, void* data, int size),
                     (file, command, data, size))
LUMISA_LAZY_FUNCTION(sndfile_library, sf_count_t, sf_seek,
                     (SNDFILE * file, sf_count_t frames, int whence), (file, frames, whence))
LUMISA_LAZY_FUNCTION(sndfile_library, sf_count_t, sf_readf_short,
                     (SNDFILE * file, short* out, sf_count_t frames), (file, out, frames))
LUMISA_LAZY_FUNCTION(sndfile_library, sf_count_t, sf_readf_float,
                     (SNDFILE * file, float* out, sf_count_t frames), (file, out, frames))
LUMISA_LAZY_FUNCTION(sndfile_library, sf_count_t, sf_writef_float,
                     (SNDFILE * file, const float* in, sf_count_t frames), (file, in, frames))
