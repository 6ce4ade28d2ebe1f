#pragma once
// Small models and recording components shared by the animation tests.

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <string>
#include <string_view>
#include <vector>

namespace animtest {

/// Records every animation event it gets, with the frame it came in.
struct EventLog : platform::Component, platform::AnimationEventReceiver {
    struct Entry {
        std::string name;
        int64_t frame;
    };
    std::vector<Entry> fired;
    std::vector<std::string>* order = nullptr; ///< if set, event names are appended here too
    bool OnAnimationEvent(std::string_view name) override
    {
        fired.push_back({std::string(name), platform::Time::frameCount()});
        if (order)
            order->push_back("event " + std::string(name));
        return true;
    }
    int Count(std::string_view name) const
    {
        int n = 0;
        for (const Entry& e : fired)
            n += e.name == name ? 1 : 0;
        return n;
    }
};

/// A root "Model" with one child bone "Bone" at (0, 1, 0).
struct OneBoneModel {
    platform::GameObject* root = nullptr;
    platform::Transform* bone = nullptr;
    platform::Animator* animator = nullptr;
    EventLog* log = nullptr;

    explicit OneBoneModel(std::shared_ptr<const platform::AnimatorController> controller,
                          std::string_view name = "Model")
    {
        root = platform::GameObject::Create(name);
        bone = &platform::GameObject::Create("Bone", &root->transform())->transform();
        bone->SetLocalPosition({0.0f, 1.0f, 0.0f});
        log = root->AddComponent<EventLog>();
        animator = root->AddComponent<platform::Animator>();
        animator->SetController(std::move(controller));
    }
};

/// A clip that holds bone 0 at a fixed local offset from rest and turn (degrees about z).
inline platform::AnimationClip HoldClip(std::string name, platform::Vector3 offset, float zDegrees = 0.0f,
                                        float length = 1.0f, bool loop = true)
{
    platform::AnimationClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    c.sample = [offset, zDegrees](const platform::ClipSample&, platform::Pose& pose) {
        pose.Translate(0, offset);
        pose.Rotate(0, platform::Vector3(0.0f, 0.0f, zDegrees));
    };
    return c;
}

/// Degrees the bone is turned about z from identity (signed, -180..180).
inline float ZAngle(const platform::Transform& t)
{
    float z = t.localEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

} // namespace animtest
