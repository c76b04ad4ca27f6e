#include "layout/LayoutRules.h"
#include "layout/Layouts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace tavol::layout {

namespace {

// A collage is a slicing tree: each inner node cuts its rectangle in two, across (side by side,
// one height) or down (one above the other, one width), with the gap between; each leaf is one
// picture at its exact proportions. Every node's width is then an affine function of its height,
// width = alpha * height + beta, so the whole tree has one size that fits the room and every
// picture's size follows from it with no cropping. A leaf holds its picture and the room of its
// caption above or below it (caption cm in all): width = aspect * (height - caption), alpha = its
// proportions and beta = -aspect * caption.
//
// Nodes are stored children first, so one pass forward measures the tree and one pass backward
// lays it out. A subtree is a run of nodes ending with its root, so the search can cut a part of
// the page anew in place and that order still holds.
struct Node {
    int first = -1, second = -1; // the children; -1 for a leaf
    bool across = false;
    int item = -1; // a leaf's picture
    int begin = 0; // the first node of its subtree, which ends with the node itself
    double alpha = 0, beta = 0;
    double x = 0, y = 0, width = 0, height = 0;
};

using Tree = std::vector<Node>;

// The same variant for the same seed: a generator whose sequence the language fixes, and draws
// made from it by hand (the library's distributions may differ between implementations).
class Draw {
public:
    explicit Draw(uint32_t seed) : m_engine(seed) {}
    // 0 to n - 1.
    int below(int n) { return int(m_engine() % uint32_t(n)); }
    bool chance(int in) { return below(in) == 0; }

private:
    std::mt19937 m_engine;
};

// Cuts items [begin, end) into a tree whose rectangle should come near target proportions with
// pictures of alike sizes: a rectangle wider than its pictures are (on average) is cut across,
// else down, and each part gets the share of it that its count asks. The split point wanders a
// little and a few cuts go the other way, so that each seed starts from another tree.
// Indices are those the nodes will have once the tree is placed at offset in a larger one.
int build(Tree& tree, const std::vector<int>& items, int begin, int end, double target,
          const std::vector<double>& aspects, Draw& draw, int offset = 0)
{
    const int count = end - begin;
    if (count == 1) {
        Node leaf;
        leaf.item = items[size_t(begin)];
        leaf.begin = offset + int(tree.size());
        tree.push_back(leaf);
        return leaf.begin;
    }
    double logs = 0;
    for (int i = begin; i < end; ++i)
        logs += std::log(aspects[size_t(items[size_t(i)])]);
    const double typical = std::exp(logs / count);
    const int spread = draw.chance(2) ? 0 : count / 8;
    const int split = std::clamp(count / 2 + (spread > 0 ? draw.below(2 * spread + 1) - spread : 0), 1, count - 1);
    bool across = target > typical;
    if (draw.chance(8))
        across = !across;
    const double share = double(split) / count;
    const double firstTarget = across ? target * share : target / share;
    const double secondTarget = across ? target * (1 - share) : target / (1 - share);
    Node node;
    node.across = across;
    node.first = build(tree, items, begin, begin + split, firstTarget, aspects, draw, offset);
    node.second = build(tree, items, begin + split, end, secondTarget, aspects, draw, offset);
    node.begin = tree[size_t(node.first - offset)].begin;
    tree.push_back(node);
    return offset + int(tree.size()) - 1;
}

// Every node's width as a function of its height, leaves first; captions[i] is the room picture
// i's caption takes.
void measure(Tree& tree, const std::vector<double>& aspects, const std::vector<double>& captions, double gap)
{
    for (Node& n : tree) {
        if (n.first < 0) {
            n.alpha = aspects[size_t(n.item)];
            n.beta = -n.alpha * captions[size_t(n.item)];
            continue;
        }
        const Node& a = tree[size_t(n.first)];
        const Node& b = tree[size_t(n.second)];
        if (n.across) {
            n.alpha = a.alpha + b.alpha;
            n.beta = a.beta + b.beta + gap;
        } else {
            // height = (width - beta_a) / alpha_a + (width - beta_b) / alpha_b + gap, solved for width.
            n.alpha = 1 / (1 / a.alpha + 1 / b.alpha);
            n.beta = n.alpha * (a.beta / a.alpha + b.beta / b.alpha - gap);
        }
    }
}

// The root as large as the room holds, centred in it, and every node's rectangle from its
// parent's. False when some node comes out with no size (a cut whose gaps eat a side).
bool place(Tree& tree, const Room& room, double gap)
{
    Node& root = tree.back();
    root.height = std::min(room.height, (room.width - root.beta) / root.alpha);
    root.width = root.alpha * root.height + root.beta;
    if (!(root.height > 0 && root.width > 0))
        return false;
    root.x = room.left + (room.width - root.width) / 2;
    root.y = room.top + (room.height - root.height) / 2;
    for (size_t i = tree.size(); i-- > 0;) {
        const Node& n = tree[i];
        if (n.first < 0)
            continue;
        Node& a = tree[size_t(n.first)];
        Node& b = tree[size_t(n.second)];
        if (n.across) {
            a.height = b.height = n.height;
            a.width = a.alpha * n.height + a.beta;
            b.width = b.alpha * n.height + b.beta;
            a.x = n.x;
            b.x = n.x + a.width + gap;
            a.y = b.y = n.y;
        } else {
            a.width = b.width = n.width;
            a.height = (n.width - a.beta) / a.alpha;
            b.height = (n.width - b.beta) / b.alpha;
            a.y = n.y;
            b.y = n.y + a.height + gap;
            a.x = b.x = n.x;
        }
        if (!(a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0))
            return false;
    }
    return true;
}

// How much a spread of the pictures' sizes costs against the paper they cover: at 2, pictures
// of one size covering 70 % beat a page covering 80 % where some are half the others' width.
constexpr double kBalanceWeight = 2;

// How good a collage is: the share of the room its pictures cover, lowered as their sizes
// differ (the spread of their linear sizes against their mean). Between 0 and 1 for a collage
// whose every picture is readable; below -1 for one that is not, higher the nearer it comes.
double score(Tree& tree, const std::vector<double>& aspects, const std::vector<double>& captions, const Room& room,
             double gap)
{
    measure(tree, aspects, captions, gap);
    if (!place(tree, room, gap))
        return -2;
    double area = 0, sum = 0, smallest = room.width + room.height;
    int leaves = 0;
    for (const Node& n : tree) {
        if (n.first >= 0)
            continue;
        // The picture alone: its caption's room covers nothing.
        const double height = n.height - captions[size_t(n.item)];
        const double a = n.width * height, size = std::sqrt(a);
        area += a;
        sum += size;
        smallest = std::min({smallest, n.width, height});
        ++leaves;
    }
    if (smallest < kReadableSide - 1e-9)
        return -2 + smallest / kReadableSide;
    const double mean = sum / leaves;
    // The sizes' squares are the areas.
    const double spread = std::sqrt(std::max(0.0, area / leaves - mean * mean)) / mean;
    return area / (room.width * room.height) * std::exp(-kBalanceWeight * spread);
}

std::vector<int> shuffled(size_t count, Draw& draw)
{
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = count; i > 1; --i)
        std::swap(order[i - 1], order[size_t(draw.below(int(i)))]);
    return order;
}

// A tree cut recursively, its pictures in another order.
Tree cutTree(const std::vector<double>& aspects, const Room& room, Draw& draw)
{
    const std::vector<int> order = shuffled(aspects.size(), draw);
    Tree tree;
    tree.reserve(2 * order.size() - 1);
    build(tree, order, 0, int(order.size()), room.width / room.height, aspects, draw);
    return tree;
}

// Pictures [begin, end) in one run all cut the same way (a row across, a column down), halved so
// that the tree stays shallow; any tree of one cut gives the same run.
int buildRun(Tree& tree, const std::vector<int>& items, int begin, int end, bool across)
{
    if (end - begin == 1) {
        Node leaf;
        leaf.item = items[size_t(begin)];
        leaf.begin = int(tree.size());
        tree.push_back(leaf);
        return leaf.begin;
    }
    const int middle = (begin + end) / 2;
    Node node;
    node.across = across;
    node.first = buildRun(tree, items, begin, middle, across);
    node.second = buildRun(tree, items, middle, end, across);
    node.begin = tree[size_t(node.first)].begin;
    tree.push_back(node);
    return int(tree.size()) - 1;
}

// Runs [first, last) (run k holds pictures bounds[k] to bounds[k + 1]) set one beside or above
// the other.
int buildRuns(Tree& tree, const std::vector<int>& items, const std::vector<int>& bounds, int first, int last,
              bool across)
{
    if (last - first == 1)
        return buildRun(tree, items, bounds[size_t(first)], bounds[size_t(first) + 1], !across);
    const int middle = (first + last) / 2;
    Node node;
    node.across = across;
    node.first = buildRuns(tree, items, bounds, first, middle, across);
    node.second = buildRuns(tree, items, bounds, middle, last, across);
    node.begin = tree[size_t(node.first)].begin;
    tree.push_back(node);
    return int(tree.size()) - 1;
}

// Rows (or columns) of pictures: the order cut into runs of about the same length, a row's
// length being the sum of its pictures' proportions (a column's, of their inverses). Pictures of
// one proportion then come out of one size, which cut trees seldom reach on their own.
Tree runTree(const std::vector<double>& aspects, int runs, bool rows, Draw& draw)
{
    const std::vector<int> order = shuffled(aspects.size(), draw);
    const int n = int(order.size());
    runs = std::clamp(runs, 1, n);
    std::vector<double> sums(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const double a = aspects[size_t(order[size_t(i)])];
        sums[size_t(i) + 1] = sums[size_t(i)] + (rows ? a : 1 / a);
    }
    std::vector<int> bounds{0};
    for (int k = 1; k < runs; ++k) {
        const double target = sums[size_t(n)] * k / runs;
        int cut = bounds.back() + 1;
        while (cut < n - (runs - k) && std::abs(sums[size_t(cut) + 1] - target) < std::abs(sums[size_t(cut)] - target))
            ++cut;
        bounds.push_back(cut);
    }
    bounds.push_back(n);
    Tree tree;
    tree.reserve(2 * order.size() - 1);
    buildRuns(tree, order, bounds, 0, runs, !rows);
    return tree;
}

// The starting trees: rows and columns of about the count that fills the room's proportions, and
// trees cut recursively. The seed orders the pictures in each.
std::vector<Tree> startingTrees(const std::vector<double>& aspects, const Room& room, int cutTrees, Draw& draw)
{
    const double n = double(aspects.size()), target = room.width / room.height;
    double mean = 0, inverse = 0;
    for (const double a : aspects) {
        mean += a / n;
        inverse += 1 / (a * n);
    }
    std::vector<Tree> trees;
    // n pictures in r rows make a block of proportions n mean / r²; in c columns, c² / (n inverse).
    const int rows = int(std::lround(std::sqrt(n * mean / target)));
    const int columns = int(std::lround(std::sqrt(n * inverse * target)));
    for (int k = -1; k <= 1; ++k) {
        if (rows + k >= 1 && rows + k <= n)
            trees.push_back(runTree(aspects, rows + k, true, draw));
        if (columns + k >= 1 && columns + k <= n)
            trees.push_back(runTree(aspects, columns + k, false, draw));
    }
    for (int k = 0; k < cutTrees; ++k)
        trees.push_back(cutTree(aspects, room, draw));
    return trees;
}

// Improves a tree by changes kept while they raise its score: a node cutting the other way, two
// pictures changing places, a part of the page cut anew with its pictures in another order.
double improve(Tree& tree, double current, int steps, const std::vector<double>& aspects,
               const std::vector<double>& captions, const Room& room, double gap, Draw& draw)
{
    std::vector<int> inner, leaves;
    const auto sort = [&] {
        inner.clear();
        leaves.clear();
        for (size_t i = 0; i < tree.size(); ++i)
            (tree[i].first < 0 ? leaves : inner).push_back(int(i));
    };
    sort();
    Tree saved;
    std::vector<int> items;
    for (int step = 0; step < steps && !inner.empty(); ++step) {
        const int change = draw.below(3);
        if (change == 0) {
            Node& n = tree[size_t(inner[size_t(draw.below(int(inner.size())))])];
            n.across = !n.across;
            const double s = score(tree, aspects, captions, room, gap);
            if (s > current)
                current = s;
            else
                n.across = !n.across;
        } else if (change == 1) {
            Node& a = tree[size_t(leaves[size_t(draw.below(int(leaves.size())))])];
            Node& b = tree[size_t(leaves[size_t(draw.below(int(leaves.size())))])];
            if (&a == &b || (aspects[size_t(a.item)] == aspects[size_t(b.item)] &&
                             captions[size_t(a.item)] == captions[size_t(b.item)]))
                continue;
            std::swap(a.item, b.item);
            const double s = score(tree, aspects, captions, room, gap);
            if (s > current)
                current = s;
            else
                std::swap(a.item, b.item);
        } else {
            const int root = inner[size_t(draw.below(int(inner.size())))];
            const int first = tree[size_t(root)].begin;
            double target = tree[size_t(root)].width / tree[size_t(root)].height;
            if (!(target > 0 && std::isfinite(target)))
                target = 1;
            saved.assign(tree.begin() + first, tree.begin() + root + 1);
            items.clear();
            for (const Node& n : saved)
                if (n.first < 0)
                    items.push_back(n.item);
            for (size_t i = items.size(); i > 1; --i)
                std::swap(items[i - 1], items[size_t(draw.below(int(i)))]);
            Tree part;
            part.reserve(saved.size());
            build(part, items, 0, int(items.size()), target, aspects, draw, first);
            std::copy(part.begin(), part.end(), tree.begin() + first);
            const double s = score(tree, aspects, captions, room, gap);
            if (s > current) {
                current = s;
                sort();
            } else {
                std::copy(saved.begin(), saved.end(), tree.begin() + first);
                score(tree, aspects, captions, room, gap); // the sizes the next cut starts from
            }
        }
    }
    return current;
}

} // namespace

Result collage(const std::vector<Item>& items, double paperWidth, double paperHeight, const CollageOptions& options)
{
    Room room;
    std::string message;
    if (!roomOnPaper(paperWidth, paperHeight, options.margin, options.gap, options.reserve, room, message))
        return failure(items.size(), message);
    if (items.empty())
        return {true, {}, {}};

    std::vector<double> aspects, captions;
    aspects.reserve(items.size());
    captions.reserve(items.size());
    for (const Item& item : items) {
        aspects.push_back(aspectOf(item));
        captions.push_back(captionAbove(item) + captionBelow(item));
    }

    // A bounded search, the same for the same seed: a few starting trees, each improved by a
    // number of changes that shrinks as the trees grow, so that a page of many pictures takes
    // no longer than one of a few.
    const int n = int(items.size());
    Draw draw(options.seed);
    std::vector<Tree> trees = startingTrees(aspects, room, 4, draw);
    const int steps = std::clamp(300000 / (n * int(trees.size())), 30, 600);
    Tree best;
    double bestScore = -1e9;
    for (Tree& tree : trees) {
        double s = score(tree, aspects, captions, room, options.gap);
        if (n > 1)
            s = improve(tree, s, steps, aspects, captions, room, options.gap, draw);
        if (s > bestScore) {
            bestScore = s;
            best = std::move(tree);
        }
    }
    if (bestScore < 0)
        return failure(items.size(), unreadableMessage(items.size()));

    score(best, aspects, captions, room, options.gap); // lays the best out again
    Result result;
    result.ok = true;
    result.placements.assign(items.size(), Placement{});
    for (const Node& node : best) {
        if (node.first >= 0)
            continue;
        Placement& p = result.placements[size_t(node.item)];
        p.placed = true;
        p.rect = pictureArea({node.y, node.y + node.height, node.x, node.x + node.width}, items[size_t(node.item)]);
    }
    return result;
}

Result collagePages(const std::vector<Item>& items, double paperWidth, double paperHeight,
                    const CollageOptions& options, int perPage)
{
    if (perPage < 0)
        return failure(items.size(), "A page must hold at least 1 picture.");
    const auto onePage = [&](const std::vector<Item>& run) { return collage(run, paperWidth, paperHeight, options); };
    if (perPage > 0 || items.size() < 2)
        return onPages(items,
                       balancedRuns(items.size(), perPage > 0 ? size_t(perPage) : std::max<size_t>(items.size(), 1)),
                       onePage);
    // The fewest pages on which every picture stays readable: a page of fewer pictures gives each
    // more room, so the first page count that works is the one.
    Result result;
    eachShare((long long)items.size(), [&](long long, long long size) {
        result = onPages(items, balancedRuns(items.size(), size_t(size)), onePage);
        return result.ok;
    });
    return result;
}

} // namespace tavol::layout
