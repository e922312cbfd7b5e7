#include "MprisRootAdaptor.h"

namespace zrv {

MprisRootAdaptor::MprisRootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

} // namespace zrv
