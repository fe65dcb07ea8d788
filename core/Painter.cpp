#include "core/globals.h"
namespace globals {
void PaintBar(const QString&) {}
void bufferedPaint(const QString&) {}
}
