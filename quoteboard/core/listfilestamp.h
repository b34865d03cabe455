#pragma once

// The list file's stamp is the platform's file stamp.

#include "platform/filestamp.h"

namespace halv {

using CListFileStamp = FileStamp;

} // namespace halv
