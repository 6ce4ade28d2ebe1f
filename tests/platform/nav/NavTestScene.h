#pragma once
// A headless engine with the navigation service and helpers to build road parts: a 10 x 40 road along +z
// (x in [-5, 5], top at y = 0) per part, with obstacle boxes carved out of it.

#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSourceBox.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/Navigation.h"
#include "support/EngineFixture.h"

#include <functional>
#include <vector>

namespace navtest {

using platform::Vector3;

struct Obstacle {
    Vector3 center; ///< in the part's space
    Vector3 size;
    float yaw = 0.0f; ///< degrees
};

class NavFixture : public testsupport::EngineFixture {
protected:
    explicit NavFixture(const platform::NavigationConfig& config = {})
        : nav(platform::Navigation::Install(engine, config))
    {}

    /// A road part whose near end sits at z = z0, baked.
    platform::NavMeshSurface* MakePart(float z0, const std::vector<Obstacle>& obstacles = {},
                                       float roadX = 0.0f)
    {
        platform::GameObject* part = platform::GameObject::Create("Part");
        part->transform().SetPosition(Vector3(0.0f, 0.0f, z0));
        platform::GameObject* road = platform::GameObject::Create("Road", &part->transform());
        auto* box = road->AddComponent<platform::NavMeshSourceBox>();
        box->center = Vector3(roadX, -0.05f, 20.0f);
        box->size = Vector3(10.0f, 0.1f, 40.0f);
        for (const Obstacle& o : obstacles) {
            platform::GameObject* go = platform::GameObject::Create("Obstacle", &part->transform());
            go->transform().SetLocalPosition(o.center);
            go->transform().SetLocalRotation(platform::Euler(0.0f, o.yaw, 0.0f));
            auto* ob = go->AddComponent<platform::NavMeshSourceBox>();
            ob->size = o.size;
            ob->walkable = false;
        }
        auto* surface = part->AddComponent<platform::NavMeshSurface>();
        EXPECT_TRUE(surface->BuildNavMesh());
        return surface;
    }

    platform::NavMeshAgent* MakeAgent(const Vector3& position, const char* name = "Agent")
    {
        platform::GameObject* go = platform::GameObject::Create(name);
        go->transform().SetPosition(position);
        return go->AddComponent<platform::NavMeshAgent>();
    }

    static bool Arrived(const platform::NavMeshAgent& a)
    {
        return !a.pathPending() && a.remainingDistance() < a.stoppingDistance + 0.001f;
    }

    /// Steps until `a` has arrived (at least one frame), calling `perFrame` before each frame; the frames it
    /// took, or -1 past `budget`.
    int RunUntilArrived(platform::NavMeshAgent& a, int budget, const std::function<void()>& perFrame = {})
    {
        for (int frame = 1; frame <= budget; ++frame) {
            if (perFrame)
                perFrame();
            Step();
            if (Arrived(a))
                return frame;
        }
        return -1;
    }

    platform::Navigation& nav;
};

} // namespace navtest
