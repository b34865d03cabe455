/* The sponsor library's one entry: the bytes of a numbered bitmap, as PNG. */
#include "sponsors.h"

#include <stddef.h>

extern const unsigned char halv_banner105[];
extern const unsigned long halv_banner105_size;

__attribute__((visibility("default"))) int halv_sponsor_bitmap(int id, const unsigned char** bytes,
                                                               unsigned long* size)
{
    if (id != HALV_SPONSOR_BANNER || bytes == NULL || size == NULL)
        return 0;
    *bytes = halv_banner105;
    *size = halv_banner105_size;
    return 1;
}
