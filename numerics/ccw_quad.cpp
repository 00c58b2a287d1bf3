// Nested Clenshaw–Curtis integration over the rule tables of ccw_quad.
#include "numerics/ccw_quad.h"

#include <cmath>

namespace ccw_quad {

namespace {

// The level sequence over [a, b]; node(t) gives the integrand at a + h*u and
// does its own counting. Every product value*weight is added in table order
// and the level's value is h times the sum, all in 4-byte reals.
template <class Node>
void nested(Node&& node, float a, float b, float tol, float& value, float& error) {
    std::array<float, 65> ffs{};
    const float h = b - a;
    int32_t p = 0;  // table position read last (1-based)
    float s = 0.0f;
    for (int32_t j = 0; j < NCCW[0]; ++j) {
        ++p;
        ffs[j] = node(a + h * FCCU[p - 1]);
        s += ffs[j] * FCCW[p - 1];
    }
    value = h * s;
    error = 0.0f;
    for (int32_t level = 1; level <= 6; ++level) {
        const float previous = value;
        s = 0.0f;
        for (int32_t j = 0; j < NCCW[level - 1]; ++j) {
            ++p;
            s += ffs[j] * FCCW[p - 1];
        }
        for (int32_t j = NCCW[level - 1]; j < NCCW[level]; ++j) {
            ++p;
            ffs[j] = node(a + h * FCCU[p - 1]);
            s += ffs[j] * FCCW[p - 1];
        }
        value = h * s;
        error = 0.1f * std::abs(value - previous) / (std::abs(value) + 1.0E-20f);
        if (error <= tol) return;  // a NaN error never stops the sequence
    }
}

}  // namespace

void fnx_quad(const std::function<float(float)>& f, float a, float b, float& value, float& error, int32_t& count) {
    count = 0;
    nested(
        [&](float x) {
            ++count;
            return f(x);
        },
        a, b, 1.0E-5f, value, error);
}

void fnxy_quadx(const std::function<float(float, float)>& f, float xa, float xb, float y, float& value, float& error,
                int32_t& count) {
    count = 0;
    nested(
        [&](float x) {
            ++count;
            return f(x, y);
        },
        xa, xb, 1.0E-5f, value, error);
}

void fnxy_quad(const std::function<float(float, float)>& f, float xa, float xb, float ya, float yb, float& value,
               float& error, int32_t& count) {
    count = 0;
    nested(
        [&](float y) {
            float inner = 0.0f, inner_error = 0.0f;
            int32_t inner_count = 0;
            fnxy_quadx(f, xa, xb, y, inner, inner_error, inner_count);
            count += inner_count;
            return inner;
        },
        ya, yb, 1.0E-4f, value, error);
}

}  // namespace ccw_quad
