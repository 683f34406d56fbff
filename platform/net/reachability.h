#pragma once

#include <functional>

namespace net {

// False only when the system reports the machine offline. Without a way to
// ask the system the answer is true: a request then finds out for itself.
bool MayBeOnline();

// Replaces the system's answer (tests run without a network of their own);
// an empty function brings it back.
void SetOnlineProbe(std::function<bool()> probe);

} // namespace net
