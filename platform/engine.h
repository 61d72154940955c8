// The engine: scenes, the frame, templates, routines, and the services a frame needs
// (clock, random numbers, event bus, input, renderer). One Engine per process in the game;
// tests make as many as they like. Main thread only.
//
// A frame (runFrame):
//   1. the clock advances; input takes the new frame's events (done by the host before);
//   2. pending starts; fixedUpdate for each due 50 Hz step;
//   3. update; 4. owned routines; 5. lateUpdate; 6. render (when a renderer is set);
//   7. end of frame: deferred destroys, then a requested scene load.
// See game_object.h for the component lifecycle.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/event_bus.h"
#include "platform/game_object.h"
#include "platform/random.h"

namespace zelvane::platform {

class Input;
class RenderBackend;

// The roots of one loaded scene. Objects are owned by their parent, roots by the scene.
class Scene {
public:
    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }
    std::vector<GameObject*> roots() const;
    // The first object active in the hierarchy with that tag, depth first; null if none.
    GameObject* findWithTag(std::string_view tag) const;
    // Every object active in the hierarchy with that tag, depth first.
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // The first root with that name (active or not), or null.
    GameObject* findRoot(std::string_view name) const;
    // Every component of type T in the scene (inactive objects only if asked).
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& r : roots_) r->collect(out, includeInactive);
        return out;
    }

private:
    friend class Engine;
    friend class GameObject;
    Scene(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}
    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Handle of a routine started with Engine::startRoutine.
struct RoutineId {
    uint64_t value = 0;
    friend bool operator==(const RoutineId&, const RoutineId&) = default;
};

class Engine {
public:
    // Builds a scene's objects (the content that an engine's scene editor would hold).
    using SceneBuilder = std::function<void(Engine&, Scene&)>;
    // Fills a new object (already named after the template and parented) with its
    // components and children.
    using TemplateBuilder = std::function<void(GameObject& root)>;
    // One step of a routine, run once per frame; answers false when the routine is over.
    using RoutineStep = std::function<bool()>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- scenes --------------------------------------------------------------------------
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Asks for a scene load; it happens at the end of the current frame (the last request
    // of a frame wins). Unknown names are logged and ignored.
    void loadScene(std::string_view name);
    // Loads a scene now; for the host's first scene and for tests, never from a component.
    void loadSceneNow(std::string_view name);
    Scene& scene() { return *scene_; }
    // Objects moved here survive scene loads (the music player).
    void keepAcrossScenes(GameObject& root);
    Scene& persistentScene() { return *persistent_; }

    // --- objects ---------------------------------------------------------------------------
    // A new empty object under parent (null: a root of the current scene).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    void registerTemplate(std::string name, TemplateBuilder builder);
    bool hasTemplate(std::string_view name) const;
    // A new object built from the named template, named after it, under parent (null: scene
    // root), at the template's own local position. Throws std::invalid_argument for an
    // unknown template.
    GameObject& instantiate(std::string_view templateName, GameObject* parent = nullptr);
    // Removes the object and its descendants at the end of the frame.
    void destroy(GameObject& object);
    // Removes the object and its descendants now.
    void destroyImmediate(GameObject& object);

    // --- routines --------------------------------------------------------------------------
    // Runs `step` once per frame from the next frame on, after update, until it answers false
    // or its owner's object is deactivated or destroyed (then it ends silently).
    RoutineId startRoutine(Component& owner, RoutineStep step);
    void stopRoutine(RoutineId id);
    // Ends every routine owned by that component.
    void stopRoutines(const Component& owner);
    size_t routineCount() const { return routines_.size(); }

    // --- the frame -----------------------------------------------------------------------
    // Runs one frame that lasts `deltaSeconds`.
    void runFrame(float deltaSeconds);

    // Asks the host to end the program after the current frame (the player chose to quit);
    // the host decides whether it can (a browser page cannot close itself).
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // --- services ----------------------------------------------------------------------------
    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    EventBus& events() { return events_; }
    // The input of this frame; the host feeds it before each frame.
    Input& input() { return *input_; }
    // The renderer is optional: without one the frame has no render phase (headless).
    void setRenderer(RenderBackend* renderer) { renderer_ = renderer; }
    RenderBackend* renderer() const { return renderer_; }
    // Size of the screen in pixels (the window's drawable size, or a headless size).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height);
    // The part of the screen clear of notches and rounded corners, as insets from each edge
    // in pixels (all zero on the desktop). Interface and play layout keep inside it.
    const Insets& safeArea() const { return safeArea_; }
    // Takes the insets, each clamped to [0, a third of the screen's side] (again whenever the
    // screen's size changes).
    void setSafeArea(const Insets& insets);
    // Renders the current scene through the renderer now (also done by runFrame).
    void render();
    // The global shader level-of-detail limit: the render pass leaves out the effects that
    // cost more (render/shader_lod.h). Lasts as long as the engine (the program); not stored.
    int shaderMaximumLOD() const { return shaderMaximumLOD_; }
    void setShaderMaximumLOD(int lod) { shaderMaximumLOD_ = lod; }
    // The camera that draws the scene (see Camera::main), remembered between frames.
    Component* cachedMainCamera() const { return mainCamera_.get(); }
    void setCachedMainCamera(Component* camera) { mainCamera_ = camera; }

    // Marks the frame's lists of components to visit as out of date (an object or component
    // turned on or off, was added, moved or removed); they are gathered again before the
    // next phase starts, never during one.
    void phasesChanged() { phasesDirty_ = true; }

private:
    friend class GameObject;
    friend class Component;

    struct Routine {
        RoutineId id;
        Ref<Component> owner;
        RoutineStep step;
        uint64_t startFrame = 0;  // the frame it was started in: its first step is the next
        bool stopped = false;
    };

    void wake(GameObject& object);
    void enableTree(GameObject& object);
    void disableTree(GameObject& object);
    void destroyTree(GameObject& object);
    void detach(GameObject& object);
    void doLoadScene(const std::string& name);
    // The components of one phase, in hierarchy order, as they were when the phase began.
    enum Phase { START, FIXED, UPDATE, LATE, PHASE_COUNT };
    void gatherPhases();
    template <class F>
    void runPhase(Phase phase, F&& f);
    void runRoutines();

    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::map<std::string, TemplateBuilder, std::less<>> templates_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> persistent_;
    std::string pendingScene_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Routine> routines_;
    uint64_t nextRoutineId_ = 1;
    int building_ = 0;  // > 0 while a scene or template is being built: wakes wait
    Clock clock_;
    Random random_;
    EventBus events_;
    std::unique_ptr<Input> input_;
    RenderBackend* renderer_ = nullptr;
    Ref<Component> mainCamera_;
    // Per phase: the enabled components of active objects that have something to run in it
    // (START: those not started yet). Raw pointers: a component destroyed while a phase runs
    // is noted in destroyedInPhase_ and skipped; any other change marks them dirty.
    std::vector<Component*> phaseLists_[PHASE_COUNT];
    bool phasesDirty_ = true;
    std::vector<const Component*> destroyedInPhase_;  // destroyed while a phase runs
    int phaseDepth_ = 0;
    bool quitRequested_ = false;
    int screenWidth_ = 450;
    int screenHeight_ = 800;
    Insets safeArea_;
    Insets safeAreaAsked_;  // as given: clamped again when the screen's size changes
    int shaderMaximumLOD_ = 1000;
};

}  // namespace zelvane::platform
