#include "core/globals.h"
namespace globals {
void SetToolTips(bool) {}
}
