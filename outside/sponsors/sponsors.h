/* The sponsor library's entry, as its hosts resolve it. */
#ifndef HALV_SPONSORS_H
#define HALV_SPONSORS_H

#ifdef __cplusplus
extern "C" {
#endif

#define HALV_SPONSOR_BANNER 105
#define HALV_SPONSOR_ENTRY "halv_sponsor_bitmap"
#define HALV_SPONSOR_LIBRARY "halvsponsors.so"

/* Sets bytes and size to the PNG of bitmap id and returns 1, or returns 0
   when the library holds no such bitmap. The bytes stay valid while the
   library is loaded. */
typedef int (*halv_sponsor_bitmap_fn)(int id, const unsigned char** bytes, unsigned long* size);
int halv_sponsor_bitmap(int id, const unsigned char** bytes, unsigned long* size);

#ifdef __cplusplus
}
#endif

#endif
