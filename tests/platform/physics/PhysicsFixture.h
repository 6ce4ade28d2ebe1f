/*
 * Base of the physics tests. The fixture installs the physics service into the inherited engine,
 * and its helpers return the component they add so that a test can go on configuring it. A Probe
 * turns callbacks into counters, which the test reads after stepping.
 */
#pragma once
// A fresh engine with a physics world, helpers that build colliders in one line, and a component that
// counts the physics callbacks its object receives.

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "support/EngineFixture.h"

#include <string>
#include <vector>

namespace physicstest {

using namespace platform;

/// Counts (and optionally logs) the physics callbacks of its object.
class Probe final : public Component {
public:
    // Not owned and optional; when set, it must outlive the probe. Entries read like "bullet hit
    // target".
    std::vector<std::string>* log = nullptr;
    int enters = 0, exits = 0, collisions = 0;
    std::vector<ContactPoint> firstContacts; ///< contacts of the first collision
    // Overwritten by each callback of any kind, exits included. It is a plain pointer, so use it
    // only while that collider exists.
    Collider* lastOther = nullptr;

private:
    void Note(const char* what, Collider& other)
    {
        lastOther = &other;
        if (log)
            log->push_back(gameObject().name() + " " + what + " " + other.gameObject().name());
    }
    void OnTriggerEnter(Collider& other) override
    {
        ++enters;
        Note("enter", other);
    }
    void OnTriggerExit(Collider& other) override
    {
        ++exits;
        Note("exit", other);
    }
    void OnCollisionEnter(const Collision& c) override
    {
        // Tests the count before raising it, so only the first collision's contacts are copied and
        // later ones leave them alone.
        if (collisions++ == 0)
            firstContacts.assign(c.contacts.begin(), c.contacts.end());
        Note("hit", *c.collider);
    }
};

class PhysicsFixture : public testsupport::EngineFixture {
protected:
    PhysicsFixture() { Physics::Install(engine); }
    // Layer settings are reached through a static call, not through the engine member, so they are
    // put back for the next test.
    ~PhysicsFixture() override { Layers::Reset(); }

    static GameObject* Make(const char* name, const Vector3& pos, int layer = 0)
    {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(pos);
        go->SetLayer(layer);
        return go;
    }
    static BoxCollider* Box(const char* name, const Vector3& pos, const Vector3& size, int layer = 0,
                            bool trigger = false)
    {
        auto* box = Make(name, pos, layer)->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return box;
    }
    static SphereCollider* Sphere(const char* name, const Vector3& pos, float radius, int layer = 0,
                                  bool trigger = false)
    {
        auto* s = Make(name, pos, layer)->AddComponent<SphereCollider>();
        s->SetRadius(radius);
        s->SetTrigger(trigger);
        return s;
    }
    // The probe hears callbacks for the whole object, not just for the component passed in.
    static Probe* Watch(Component* c) { return c->gameObject().AddComponent<Probe>(); }
};

} // namespace physicstest
