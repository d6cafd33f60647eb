/*
 * Climbs from the widget's parent upwards, so a widget that is itself a host is passed over.
 */
#include "schema/ITableHost.h"

#include <QWidget>

namespace kestrel {

ITableHost* FindTableHost(QWidget* pWidget) {
    for (QWidget* p = pWidget ? pWidget->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* pHost = dynamic_cast<ITableHost*>(p)) {
            return pHost;
        }
    }
    return nullptr;
}

}  // namespace kestrel
