/*
 * Folds a stream of values into a few running numbers and turns them into one value on demand.
 * What add updates depends on the calculation chosen at construction, and result reads the same
 * state without changing it, so it can be asked for in the middle of a run. A reset clears the
 * state but keeps the calculation, ready for the next group.
 */
#include "runner/report/report_totals.h"

#include <cmath>

namespace portiva::report {

namespace {

// a < b for two values of one ordered kind (numbers, dates, texts); false otherwise.
bool less(const xbase::Value& a, const xbase::Value& b) {
    // Numbers are compared before the type check, so two different numeric types can still be
    // ordered.
    if (a.isNumber() && b.isNumber()) return a.asDouble() < b.asDouble();
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case xbase::ValueType::Date:
            return a.julianDay() < b.julianDay();
        case xbase::ValueType::DateTime:
            return a.dateTimeMs() < b.dateTimeMs();
        case xbase::ValueType::Character:
            return a.text() < b.text();
        default:
            return false;
    }
}

}  // namespace

void Total::reset() {
    count_ = 0;
    sum_ = mean_ = m2_ = 0;
    // Starting at -1 lets a first value with 0 decimals set the count.
    decimals_ = -1;
    extreme_.setNull();
}

void Total::add(const xbase::Value& v) {
    if (v.isNull()) return;
    switch (calculation_) {
        case Calculation::None:
            return;
        case Calculation::Count:
            ++count_;
            return;
        case Calculation::Lowest:
        case Calculation::Highest: {
            // The first value is always taken. Later ones replace it only when strictly beyond it,
            // so equal values and values of another kind leave it alone.
            const bool replace =
                extreme_.isNull() ||
                (calculation_ == Calculation::Lowest ? less(v, extreme_) : less(extreme_, v));
            if (replace) extreme_ = v;
            ++count_;
            return;
        }
        default:
            break;
    }
    if (!v.isNumber()) return;
    const double x = v.asDouble();
    if (v.decimalsHint() > decimals_) decimals_ = v.decimalsHint();
    ++count_;
    sum_ += x;
    // The order matters: delta uses the mean before this value, the second factor the mean after
    // it. For 2 and then 4, the mean goes from 2 to 3 and m2_ grows by 2 * 1, giving a variance of
    // 2 / 2 = 1.
    const double delta = x - mean_;
    mean_ += delta / static_cast<double>(count_);
    m2_ += delta * (x - mean_);
}

xbase::Value Total::result() const {
    const double n = static_cast<double>(count_);
    switch (calculation_) {
        case Calculation::Count:
            return xbase::Value::numeric(n, 0);
        case Calculation::Sum:
            return xbase::Value::numeric(sum_, decimals_);
        case Calculation::Average:
            // The test of count_ avoids dividing zero by zero when nothing was counted.
            return xbase::Value::numeric(count_ ? sum_ / n : 0);
        case Calculation::Lowest:
        case Calculation::Highest:
            return extreme_.isNull() ? xbase::Value::numeric(0) : extreme_;
        case Calculation::Variance:
            return xbase::Value::numeric(count_ ? m2_ / n : 0);
        case Calculation::StdDeviation:
            return xbase::Value::numeric(count_ ? std::sqrt(m2_ / n) : 0);
        case Calculation::None:
            break;
    }
    return xbase::Value::numeric(0);
}

}  // namespace portiva::report
