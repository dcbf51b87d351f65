// A running calculation of a report variable or a calculated field: count, sum, average,
// lowest, highest, standard deviation or variance of the values it is given since its last
// reset.
//
// `add` takes one record's value; `result` is the calculation so far (0 before any value for
// numbers; lowest and highest keep the type of their values, dates included). Standard
// deviation and variance are those of the population, as the platform's report engine gives
// them, and are computed with Welford's update so that a long run loses no precision.
// Null values and values of another kind than numbers (for sum, average, deviation and
// variance) are not counted. A plain value; the run owns one per variable and field.
#pragma once

#include <cstdint>

#include "runner/report/layout_model.h"
#include "xbase/expr/value.h"

namespace portiva::report {

class Total {
  public:
    explicit Total(Calculation calculation = Calculation::None) : calculation_(calculation) {}
    Calculation calculation() const { return calculation_; }
    void reset();
    void add(const xbase::Value& v);
    xbase::Value result() const;

  private:
    Calculation calculation_;
    std::uint64_t count_ = 0;
    double sum_ = 0;
    double mean_ = 0;
    double m2_ = 0;      // sum of squared distances from the mean
    int decimals_ = -1;  // the most decimals a summed value showed
    xbase::Value extreme_;
};

}  // namespace portiva::report
