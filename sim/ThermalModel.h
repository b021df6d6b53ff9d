#pragma once
// GPU and power-stage temperatures of one card as first-order responses to the
// heat its load produces and the air its two fans move. Each temperature settles at
// ambient + heat / conductance, where conductance grows with each fan's speed.

namespace sim {

struct ThermalParams {
    double ambient = 25.0;
    // Heat in "kelvin x conductance": GPU at idle and the extra at full load.
    double gpuIdleHeat = 30.0;
    double gpuLoadHeat = 240.0;
    double boardIdleHeat = 22.0;
    double boardLoadHeat = 130.0;
    // Conductance with both fans stopped, and what each fan adds at full speed.
    double gpuPassive = 1.0;
    double gpuFan1 = 2.8;
    double gpuFan2 = 1.2;
    double boardPassive = 0.8;
    double boardFan1 = 0.6;
    double boardFan2 = 2.4;
    double gpuSeconds = 8.0;     // time constants
    double boardSeconds = 15.0;
};

struct ThermalInputs {
    double loadPercent = 0.0;
    double fan1Speed = 0.0;  // 0..1 of each fan's full speed
    double fan2Speed = 0.0;
};

class ThermalModel {
public:
    explicit ThermalModel(const ThermalParams& params) : ThermalModel(params, params.ambient, params.ambient) {}
    ThermalModel(const ThermalParams& params, double gpu, double board)
        : params_(params), gpu_(gpu), board_(board) {}

    double SteadyGpu(const ThermalInputs& in) const;
    double SteadyBoard(const ThermalInputs& in) const;
    void Advance(const ThermalInputs& in, double seconds);

    double Gpu() const { return gpu_; }
    double Board() const { return board_; }
    // A pinned reading overrides the model; it carries on from there when released.
    void Set(double gpu, double board) { gpu_ = gpu; board_ = board; }

private:
    ThermalParams params_;
    double gpu_;
    double board_;
};

}  // namespace sim
