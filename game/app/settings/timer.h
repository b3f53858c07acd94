#pragma once
// A countdown with an optional delay in front of it, advanced by the owner's frame time.
class TIMER_OBJECT {
public:
    virtual ~TIMER_OBJECT() = default;
    // Clears the delay and counts the duration down (0 expires at once).
    virtual void start(float duration) = 0;
    virtual void stop() = 0;
    // Answers true while the delay was still running at the start of this update; the main
    // countdown does not move then.
    virtual bool update(float seconds) = 0;
    virtual bool is_running() const = 0;
    // True only after the update that ended the countdown (or a start with 0).
    virtual bool has_expired() const = 0;
    virtual float get_remaining() const = 0;
    virtual void set_delay(float seconds) = 0;
    virtual void clear_delay() = 0;
};

class TIMER : public TIMER_OBJECT {
public:
    struct COUNTDOWN {
        float remaining = 0.0f;
        bool expired = false;

        void set(float value);
        void update(float seconds);
        bool running() const { return remaining > 0.0f; }
        void reset();
    };

    TIMER() = default;
    ~TIMER() override = default;

    void start(float duration) override;
    void stop() override;
    bool update(float seconds) override;
    bool is_running() const override;
    bool has_expired() const override;
    float get_remaining() const override;
    void set_delay(float seconds) override;
    void clear_delay() override;

private:
    COUNTDOWN m_countdown;
    COUNTDOWN m_delay;
};
