#include "platform/widgets/imagelist.h"

// The resources live in a static library, where nothing else pulls them in.
// Q_INIT_RESOURCE declares a function, so it stays outside any namespace.
static bool initImageListResources() {
    Q_INIT_RESOURCE(icons);
    return true;
}

void LoadImageList() {
    static const bool loaded = initImageListResources();
    Q_UNUSED(loaded);
}
