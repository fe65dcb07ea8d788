#include "core/globals.h"
namespace globals {
void Send(const QByteArray&) {}
void SendInitCommand(const QByteArray&, Integer) {}
void processvexlodata() {}
}
