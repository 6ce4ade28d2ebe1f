// The services' front doors: Current() is null until a service is installed, Get() on a missing service
// reports a sentence naming the Install call, and nothing installs itself on first use.

#include "platform/app/EngineServices.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/Assert.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/pool/ObjectPool.h"
#include "platform/tween/Tween.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using namespace platform;

struct AssertSeen : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Get() cannot go on without its service: the handler leaves by throwing, as the default one aborts.
void ThrowOnAssert(const char*, const char* message, const char*, int)
{
    throw AssertSeen(message);
}

// The sentence of the assert that `call` raises; empty when it raises none.
std::string AssertOf(const std::function<void()>& call)
{
    const AssertHandler previous = SetAssertHandler(&ThrowOnAssert);
    std::string message;
    try {
        call();
    } catch (const AssertSeen& seen) {
        message = seen.what();
    }
    SetAssertHandler(previous);
    return message;
}

using ServiceDoors = testsupport::EngineFixture;

TEST_F(ServiceDoors, GetOnAMissingServiceAssertsAndNothingInstallsItself)
{
    struct Case {
        const char* name;
        std::function<bool()> current; ///< Current() is null
        std::function<void()> get;
        const char* sentence;
    };
    const Case cases[] = {
        {"physics", [] { return Physics::Current() == nullptr; }, [] { Physics::Get(); },
         "physics is used before Physics::Install on this engine"},
        {"a physics query", [] { return Physics::Current() == nullptr; },
         [] { Physics::Raycast(Vector3(0.0f), Vector3(0.0f, 0.0f, 1.0f)); },
         "physics is used before Physics::Install on this engine"},
        {"tweens", [] { return Tweens::Current() == nullptr; }, [] { Tweens::Get(); },
         "tweens are used before Tweens::Install on this engine"},
        {"audio", [] { return AudioManager::Current() == nullptr; }, [] { AudioManager::Get(); },
         "audio is used before AudioManager::Install on this engine"},
        {"navigation", [] { return Navigation::Current() == nullptr; },
         [] {
             NavMeshHit hit;
             Navigation::SamplePosition(Vector3(0.0f), hit, 1.0f);
         },
         "navigation is used before Navigation::Install on this engine"},
        {"the object pool", [] { return ObjectPool::Current() == nullptr; }, [] { ObjectPool::Get(); },
         "the object pool is used before ObjectPool::Install on this engine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.current());
        EXPECT_EQ(AssertOf(c.get), c.sentence);
        EXPECT_TRUE(c.current()) << "Get() installed the service";
    }
}

TEST_F(ServiceDoors, InstalledServicesAnswerBothDoors)
{
    std::string error;
    ASSERT_TRUE(InstallEngineServices(engine, {}, error)) << error;
    EXPECT_EQ(Physics::Current(), &Physics::Get());
    EXPECT_EQ(Tweens::Current(), &Tweens::Get());
    EXPECT_EQ(AudioManager::Current(), &AudioManager::Get());
    EXPECT_EQ(Navigation::Current(), &Navigation::Get());
    EXPECT_EQ(ObjectPool::Current(), &ObjectPool::Get());
}

} // namespace
