/*
 * Lets the user pick scroll speed and smoothness with two sliders and shows the choice at once on
 * a sample strip. OnInitPage carries the stored values to the sliders, and TakePositions carries
 * the sliders back to the public members and restarts the sample. The members follow the sliders
 * directly, so whoever opened the page has to ignore them when it is cancelled.
 */
#include "controls/ticker/pages/adjustspeedcoursenessdlg.h"

#include "controls/ticker/pages/tickerpreview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace halv::ticker {

namespace {

QSlider* slider(const char* id, int minimum, int maximum, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(id));
    s->setRange(minimum, maximum);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

} // namespace

CAdjustSpeedCoursenessDlg::CAdjustSpeedCoursenessDlg(QWidget* parent)
    : PropertyPage(QStringLiteral("Adjust Speed and Smoothness"), parent)
{
    setObjectName(QStringLiteral("206page"));
    auto* layout = new QVBoxLayout(this);
    m_preview = new CTickerPreview(this);
    layout->addWidget(m_preview);

    m_smoothness = slider("206", 1, 20, this);
    m_smoothness->setTickInterval(1);
    m_speed = slider("207", 1, 100, this);
    m_speed->setTickInterval(10);
    const struct {
        const char* title;
        const char* left;
        const char* right;
        QSlider* bar;
    } rows[] = {{"Set smoothness of scrolling", "Smooth", "Coarse", m_smoothness},
                {"Set speed of scrolling", "Slow", "Fast", m_speed}};
    for (const auto& row : rows) {
        auto* group = new QGroupBox(QString::fromLatin1(row.title), this);
        auto* grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QString::fromLatin1(row.left), group), 0, 0);
        // The bar was made as a child of the page; adding it to this grid makes the group box its
        // parent.
        grid->addWidget(row.bar, 0, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(row.right), group), 0, 2);
        layout->addWidget(group);
        // A drag takes effect when the thumb is let go.
        connect(row.bar, &QSlider::valueChanged, this, [this, bar = row.bar] {
            if (!bar->isSliderDown())
                TakePositions();
        });
        // During a drag valueChanged is ignored, so the final position is taken here. Keys and
        // clicks beside the thumb come through valueChanged.
        connect(row.bar, &QSlider::sliderReleased, this, &CAdjustSpeedCoursenessDlg::TakePositions);
    }
    layout->addStretch(1);
}

CAdjustSpeedCoursenessDlg::~CAdjustSpeedCoursenessDlg()
{
    // The preview is a child and is deleted only after this body has run, so the pointer still
    // holds.
    m_preview->Stop();
}

void CAdjustSpeedCoursenessDlg::OnInitPage()
{
    // Without the blockers the first setValue would run TakePositions, which would overwrite
    // m_timerInterval from a speed slider that has not been set yet.
    const QSignalBlocker smooth(m_smoothness);
    const QSignalBlocker speed(m_speed);
    m_smoothness->setValue(m_tickerShift);
    // The conversion is its own inverse: an interval of 30 gives position 71, and 71 gives 30
    // again. The slider clamps what lies outside its range, while the member keeps the stored
    // value until a slider is moved.
    m_speed->setValue(IntervalForSpeed(m_timerInterval));
    m_preview->Restart(m_timerInterval, m_tickerShift);
}

void CAdjustSpeedCoursenessDlg::TakePositions()
{
    m_timerInterval = IntervalForSpeed(m_speed->value());
    m_tickerShift = m_smoothness->value();
    m_preview->Restart(m_timerInterval, m_tickerShift);
}

} // namespace halv::ticker
