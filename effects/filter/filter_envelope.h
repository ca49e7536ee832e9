// The filter's envelope, advanced once per control step (16 samples): a
// trigger restarts it from 0.0001, it rises linearly to 1, then falls
// exponentially back to 0.0001 and rests there until the next trigger.
#pragma once

namespace vemo::effects::filter {

class FilterEnvelope {
 public:
  static constexpr float kFloor = 0.0001f;
  enum class Stage { Idle, Attack, Release };

  // Per-control-step rates for the EnvAttack and EnvRelease knob values:
  // the rise from 0 to 1 takes 1000^attack * 0.0001 * rate control steps
  // (1.6 ms at 0, 1.6 s at 1); the fall to 1 % takes 1000^release * 0.001 *
  // rate control steps (16 ms at 0, 16 s at 1).
  static float attackIncrement(float attack, float sampleRate);
  static float releaseFactor(float release, float sampleRate);

  void setRates(float attackIncrement, float releaseFactor) {
    attackIncrement_ = attackIncrement;
    releaseFactor_ = releaseFactor;
  }

  void trigger() {
    level_ = kFloor;
    stage_ = Stage::Attack;
  }

  void advance() {
    if (stage_ == Stage::Attack && level_ >= 1.0f) stage_ = Stage::Release;
    if (stage_ == Stage::Attack) {
      level_ += attackIncrement_;
    } else if (stage_ == Stage::Release) {
      level_ *= releaseFactor_;
    }
    level_ = level_ < kFloor ? kFloor : (level_ > 1.0f ? 1.0f : level_);
  }

  float level() const { return level_; }
  Stage stage() const { return stage_; }

 private:
  float level_ = kFloor;
  Stage stage_ = Stage::Idle;
  float attackIncrement_ = 0.0f;
  float releaseFactor_ = 1.0f;
};

}  // namespace vemo::effects::filter
