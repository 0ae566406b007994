// The "Info Messages 2" record the latest activation acquired; null until the
// first activation asks for it.
#pragma once

#include "module/HostInterface.h"

namespace curvetally {

extern MessageFuncs* MessageService;

}  // namespace curvetally
