// The browser build has no libsndfile: the browser decodes the pack's sounds itself
// (platform/web/web_audio.cpp). The platform's decoder, still compiled in, finds every file
// unreadable here rather than an unresolved symbol at link time.

#include <sndfile.h>

extern "C" {

SNDFILE* sf_open(const char*, int, SF_INFO*) {
  return nullptr;
}
SNDFILE* sf_open_virtual(SF_VIRTUAL_IO*, int, SF_INFO*, void*) {
  return nullptr;
}
int sf_close(SNDFILE*) {
  return 0;
}
int sf_error(SNDFILE*) {
  return SF_ERR_UNRECOGNISED_FORMAT;
}
const char* sf_strerror(SNDFILE*) {
  return "sounds are decoded by the browser in this build";
}
int sf_command(SNDFILE*, int, void*, int) {
  return 0;
}
sf_count_t sf_seek(SNDFILE*, sf_count_t, int) {
  return -1;
}
sf_count_t sf_readf_short(SNDFILE*, short*, sf_count_t) {
  return 0;
}
sf_count_t sf_readf_float(SNDFILE*, float*, sf_count_t) {
  return 0;
}
sf_count_t sf_writef_float(SNDFILE*, const float*, sf_count_t) {
  return 0;
}
}
