// Meter bytes from the keyer's radio channel, gathered into batches for the record
// parser: a batch ends after a silence of radioAggregateTimeout ms, or at 64 bytes.

#include "keyer/KeyerWindowHost.h"
#include "keyer/uH.h"

#include "core/MeterWindowHost.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "platform/ModeTimer.h"

namespace uH {

namespace {

constexpr Integer batchSize = 64;

void stopBatchTimer(platform::ModeTimer* timer)
{
    if (timer)
        timer->setMode(platform::ModeTimer::Off);
}

// The batch is taken out before it is handed on: the parser can let the event loop run,
// and bytes arriving meanwhile start a new batch.
void handOnBatch()
{
    const QByteArray batch(reinterpret_cast<const char*>(radioDataBuffer.data()), qsizetype(radioDataCount));
    radioDataCount = 0;
    receivedString(batch);
}

} // namespace

void receivedRadio(Integer b)
{
    platform::ModeTimer* timer = keyerControls().radioDataTimer;
    stopBatchTimer(timer);
    if (radioDataCount > batchSize - 1)
        radioDataCount = batchSize - 1;
    radioDataBuffer[std::size_t(radioDataCount)] = UInt8(b & 0xFF);
    radioDataCount += 1;
    if (radioDataCount == batchSize) {
        handOnBatch();
    } else if (timer) {
        timer->setPeriod(int(radioAggregateTimeout));
        timer->setMode(platform::ModeTimer::Single);
    }
}

void radioDataCheck()
{
    stopBatchTimer(keyerControls().radioDataTimer);
    if (radioDataCount > 0)
        handOnBatch();
}

void receivedString(const QByteArray& batch)
{
    if (globals::networkStatus == globals::Server) {
        // Written only while a client is connected.
        if (MeterWindowHost* window = windows::meterWindow())
            window->Socket1_Write(batch);
    }
    globals::m_vexlodata += batch;
    globals::processvexlodata();
}

} // namespace uH
