#include "common/ProgressBar.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 BarMaximum = std::numeric_limits<int>::max();

// done × BarMaximum / total rounded down, for 0 <= done <= total, exact
// without a wider integer: the product is built bit by bit of BarMaximum
// as a quotient and a remainder by total, neither of which overflows.
int scaledToBar(qint64 done, qint64 total)
{
    const quint64 t = quint64(total);
    const quint64 d = quint64(done);
    quint64 quotient = 0;
    quint64 remainder = 0; // always below t, so doubling it stays below 2^64
    for (int bit = 30; bit >= 0; --bit) {
        quotient *= 2;
        remainder *= 2;
        if (remainder >= t) {
            remainder -= t;
            ++quotient;
        }
        if ((BarMaximum >> bit) & 1) {
            remainder += d; // d <= t: below 2t
            if (remainder >= t) {
                remainder -= t;
                ++quotient;
            }
        }
    }
    return int(quotient);
}

} // namespace

ProgressBar::ProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
}

void ProgressBar::cancel()
{
    if (m_running)
        m_cancelRequested = true;
}

void ProgressBar::setTotal(qint64 total)
{
    m_total = std::max<qint64>(total, 0);
    setRange(0, int(std::min(m_total, BarMaximum)));
    setValue(0);
}

void ProgressBar::setDone(qint64 done)
{
    if (m_total <= 0)
        return;
    done = std::clamp<qint64>(done, 0, m_total);
    // Scaled exactly (a double would leave the last step short of full).
    setValue(m_total <= BarMaximum ? int(done) : scaledToBar(done, m_total));
}

ProgressOnBar::ProgressOnBar(ProgressBar& bar, const QString& caption)
    : m_bar(&bar),
      m_outer(CurrentProgress()),
      m_caption(caption),
      m_installed(*this)
{
}

ProgressOnBar::~ProgressOnBar()
{
    // Work left by an exception has ended its pieces through ProgressRun;
    // this only mends a piece never ended.
    while (m_depth > 0)
        end();
}

void ProgressOnBar::start(const QString& caption, qint64 total)
{
    if (m_depth++ > 0) {
        m_outer.start(caption, total);
        return;
    }
    m_total = total;
    m_cancelled = false;
    if (m_bar) {
        m_bar->m_running = true;
        m_bar->m_cancelRequested = false;
        m_bar->setTotal(total);
        m_bar->setVisible(true);
    }
    // Last: the progress window lets events run here, and a window closed
    // meanwhile asks this run to stop.
    m_outer.start(caption.isEmpty() ? m_caption : caption, total);
}

bool ProgressOnBar::step(qint64 done)
{
    if (m_depth == 1 && m_bar) {
        m_bar->setDone(done);
        if (onStep)
            onStep(done, m_total);
    }
    if (!m_outer.step(done) || (m_bar && m_bar->m_cancelRequested))
        m_cancelled = true;
    return !m_cancelled;
}

void ProgressOnBar::end()
{
    if (m_depth == 0)
        return;
    if (--m_depth == 0 && m_bar) {
        m_bar->m_running = false;
        m_bar->m_cancelRequested = false;
        if (m_bar->hiddenWhenDone)
            m_bar->setVisible(false);
    }
    m_outer.end();
}
