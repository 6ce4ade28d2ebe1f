#include "UiShellFixture.h"

#include "platform/core/GameObject.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "ui/CanvasMessage.h"
#include "ui/DamageText.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

void BuildMessage(GameObject& root)
{
    auto* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({900, 120});
    root.AddComponent<CanvasGroup>();
    CreateUiObject("Text", rt)->gameObject().AddComponent<Text>();
    root.AddComponent<game::CanvasMessage>();
}

void BuildNumber(GameObject& root)
{
    auto* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({240, 90});
    root.AddComponent<CanvasGroup>();
    Text* t = CreateUiObject("Value", rt)->gameObject().AddComponent<Text>();
    t->color = Vector4(1.0f, 0.8f, 0.2f, 1.0f);
    root.AddComponent<game::DamageText>();
}

/// A stand-in for the game event bus: names with their listening messages.
class FakeEvents final : public game::IMessageEventSource {
public:
    void StartListening(std::string_view name, game::CanvasMessage& m) override
    {
        listeners.push_back({std::string(name), &m});
    }
    void StopListening(std::string_view name, game::CanvasMessage& m) override
    {
        std::erase_if(listeners, [&](const Entry& e) { return e.name == name && e.message == &m; });
    }
    void Raise(std::string_view name)
    {
        std::vector<Entry> snapshot = listeners;
        for (const Entry& e : snapshot)
            if (e.name == name)
                e.message->Hide();
    }
    struct Entry {
        std::string name;
        game::CanvasMessage* message;
    };
    std::vector<Entry> listeners;
};

class FloatingTextTest : public uitest::UiShellFixture {
protected:
    FloatingTextTest()
    {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 2, -6});
        cam->AddComponent<Camera>();
        RectTransform* area = CreateUiObject("Messages", root);
        controller->messageCanvas = &area->transform();
        controller->canvasMessageTemplate = &messageTemplate;
        controller->indicatorCanvas = &root->transform();
        controller->damageTextTemplate = &numberTemplate;
        controller->Initialize();
        game::CanvasMessage::SetEventSource(&events);
    }
    ~FloatingTextTest() override { game::CanvasMessage::SetEventSource(nullptr); }

    /// The messages in use, oldest first.
    std::vector<game::CanvasMessage*> Messages()
    {
        std::vector<game::CanvasMessage*> out;
        for (Transform* c : controller->messageCanvas->children())
            if (c->gameObject().activeInHierarchy())
                out.push_back(c->gameObject().GetComponent<game::CanvasMessage>());
        return out;
    }
    static float Y(game::CanvasMessage* m) { return m->transform().localPosition().y; }
    static float Alpha(Component* c) { return c->GetComponent<CanvasGroup>()->alpha; }
    game::DamageText* LastNumber()
    {
        game::DamageText* last = nullptr;
        for (Transform* c : root->transform().children())
            if (auto* d = c->gameObject().GetComponent<game::DamageText>();
                d && c->gameObject().activeInHierarchy())
                last = d;
        return last;
    }

    Template messageTemplate{"Message", BuildMessage};
    Template numberTemplate{"Number", BuildNumber};
    FakeEvents events;
};

TEST_F(FloatingTextTest, AMessageRisesFadesAndReturnsToThePoolAfterOnePointThreeSeconds)
{
    const int created = ObjectPool::Get().FreeCount(messageTemplate);
    EXPECT_GT(created, 0); // made ready when the canvas started
    controller->ShowMessage("not enough money.", "");
    std::vector<game::CanvasMessage*> live = Messages();
    ASSERT_EQ(live.size(), 1u);
    game::CanvasMessage* m = live[0];
    EXPECT_EQ(m->GetComponentInChildren<Text>()->text(), "not enough money.");
    EXPECT_FLOAT_EQ(Y(m), 175.0f);
    EXPECT_EQ(Alpha(m), 1.0f);
    Step(49); // 0.8 s: risen 30 at full alpha, the hide just begun
    EXPECT_NEAR(Y(m), 205.0f, 1e-3f);
    EXPECT_EQ(Alpha(m), 1.0f);
    EXPECT_TRUE(m->IsHiding());
    Step(29); // 1.28 s
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_GT(Y(m), 224.0f);
    EXPECT_LT(Alpha(m), 0.05f);
    Step(2); // past 1.3 s
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ObjectPool::Get().FreeCount(messageTemplate), created); // reused, none made
}

TEST_F(FloatingTextTest, TwoMessagesInQuickSuccessionStartTogetherAndRiseOnTheirOwn)
{
    controller->ShowMessage("one", "");
    Step(6);
    controller->ShowMessage("two", "");
    std::vector<game::CanvasMessage*> live = Messages();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_FLOAT_EQ(Y(live[1]), 175.0f);
    EXPECT_GT(Y(live[0]), 175.0f);
    Step(76); // the first is gone, the second still fading
    EXPECT_EQ(Messages().size(), 1u);
    Step(10);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FloatingTextTest, AMessageWaitsForItsEventAndAnEarlyRaiseHidesItFromWhereItStands)
{
    controller->ShowMessage("Drag to move", "Tutorial_Joy");
    game::CanvasMessage* m = Messages().at(0);
    ASSERT_EQ(events.listeners.size(), 1u);
    Step(600); // ten seconds: risen and resting, never hidden without the event
    EXPECT_NEAR(Y(m), 205.0f, 1e-3f);
    EXPECT_EQ(Alpha(m), 1.0f);
    EXPECT_FALSE(m->IsHiding());

    // A second one raised while it is still rising stops rising at once.
    controller->ShowMessage("Look around", "Tutorial_Camera");
    game::CanvasMessage* rising = Messages().at(1);
    Step(13); // 0.2 s into its 0.8 s rise
    const float stoppedAt = Y(rising);
    ASSERT_LT(stoppedAt, 204.0f);
    events.Raise("Tutorial_Camera");
    EXPECT_TRUE(rising->IsHiding());
    EXPECT_TRUE(events.listeners.size() == 1u); // it stopped listening as it hid
    Step(31);
    EXPECT_EQ(Messages().size(), 1u); // only the resting one is left
    EXPECT_NEAR(Y(m), 205.0f, 1e-3f);
    // The hide rose it 20 from where the raise found it: 'rising' is back in the pool, so check the rest.
    events.Raise("Tutorial_Joy");
    Step(31);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(events.listeners.empty());
}

TEST_F(FloatingTextTest, WithoutAnEventBusAWaitingMessageHidesAfterRising)
{
    game::CanvasMessage::SetEventSource(nullptr);
    controller->ShowMessage("Nothing here...", "StartDialogue");
    Step(80);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FloatingTextTest, DamageNumbersRoundHalfToEvenAndLiveOnePointSixSeconds)
{
    struct Case {
        float value;
        const char* shown;
    };
    const Case cases[] = {{0.5f, "0"},   {1.5f, "2"}, {2.5f, "2"},  {3.5f, "4"},
                          {-2.5f, "-2"}, {0.0f, "0"}, {12.4f, "12"}};
    for (const Case& c : cases) {
        controller->ShowDamageDeal(game::DamageTextType::Damage, {0, 1, 0}, c.value);
        game::DamageText* n = LastNumber();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->GetComponentInChildren<Text>()->text(), c.shown) << c.value;
        EXPECT_LE(std::abs(n->RandomOffset().x), 10.0f);
    }
    Step(120);
    ASSERT_EQ(LastNumber(), nullptr);

    const int free = ObjectPool::Get().FreeCount(numberTemplate);
    controller->ShowDamageDeal(game::DamageTextType::Damage, {0, 1, 0}, 7.0f);
    game::DamageText* n = LastNumber();
    EXPECT_EQ(ObjectPool::Get().FreeCount(numberTemplate), free - 1); // from the pool
    Text* text = n->GetComponentInChildren<Text>();
    Transform& node = text->transform();
    Step(1);
    EXPECT_NE(text->color, Vector4(1.0f)); // starts in its own colour
    Step(30);                              // 0.5 s: risen to 10, popped back from 1.5 to its scale
    EXPECT_NEAR(node.localPosition().y, 10.0f, 1e-3f);
    EXPECT_NEAR(node.localScale().x, 1.0f, 1e-3f);
    Step(12); // 0.7 s: white
    EXPECT_EQ(text->color, Vector4(1.0f));
    Step(24); // 1.1 s: still fully there
    EXPECT_NEAR(Alpha(n), 1.0f, 1e-5f);
    Step(27); // 1.55 s: nearly faded, still out
    EXPECT_EQ(LastNumber(), n);
    EXPECT_LT(Alpha(n), 0.1f);
    Step(4); // past 1.6 s: back in the pool, reset for the next use
    EXPECT_EQ(LastNumber(), nullptr);
    EXPECT_EQ(Alpha(n), 1.0f);
    EXPECT_EQ(node.localPosition(), Vector3(0.0f));
}

} // namespace
