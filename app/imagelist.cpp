#include "app/imagelist.h"

#include <QVariant>

// The resources live in a static library, where nothing else pulls them in.
// Q_INIT_RESOURCE declares a function, so it stays outside any namespace.
static bool initImageListResources()
{
    Q_INIT_RESOURCE(icons);
    return true;
}

static void loadResources()
{
    static const bool loaded = initImageListResources();
    Q_UNUSED(loaded);
}

QIcon ImageListIcon(int index)
{
    if (index < 0 || index >= ImageListCount)
        return {};
    loadResources();
    return QIcon(QStringLiteral(":/icons/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

void SetImageIndex(QObject *button, int index)
{
    button->setProperty(ImageIndexProperty, index);
    button->setProperty("icon", ImageListIcon(index));
}

int ImageIndex(const QObject *button)
{
    const QVariant value = button->property(ImageIndexProperty);
    return value.isValid() ? value.toInt() : -1;
}
