#pragma once
// A fan's speed as it follows the duty it is driven with: a first-order lag on the
// way up and down, a minimum speed it can turn at, and, on hybrid fans, a stop
// below that minimum instead of a crawl.

namespace sim {

struct FanParams {
    double maxRpm = 3200.0;         // at full duty
    double minRpm = 750.0;          // slowest steady speed
    bool hybridStop = true;         // stops below minRpm instead of crawling at it
    double spinUpSeconds = 1.5;     // time constant while speeding up
    double spinDownSeconds = 3.0;   // time constant while slowing down
};

class FanModel {
public:
    explicit FanModel(const FanParams& params, double rpm = 0.0) : params_(params), rpm_(rpm) {}

    // Speed the fan settles at for a duty of 0..1.
    double TargetRpm(double duty) const;
    void Advance(double duty, double seconds);

    double Rpm() const { return rpm_; }
    bool Stopped() const { return rpm_ == 0.0; }

private:
    FanParams params_;
    double rpm_;
};

}  // namespace sim
